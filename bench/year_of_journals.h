// A year of daily journals on disk, 100 000 lines in all, written as the journal writes them
// (Windows-1251, CR LF, one line every five minutes from 8:00): the folder the archive
// benchmarks read. Made once per program and removed at its end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"

namespace darvent::bench {

namespace fs = std::filesystem;

constexpr int kDays = 365;
constexpr int kLines = 100'000;

// A year of journals, made once for all benchmarks and removed at exit.
struct YearFolder {
    YearFolder()
    {
        char pattern[] = "/tmp/archive-bench-XXXXXX";
        station = mkdtemp(pattern);
        folder = station / "Logs Recording";
        fs::create_directory(folder);
        const RegionalFormats f = RegionalFormats::russian();
        const std::int64_t first = calendar::wallMilliseconds(LocalDateTime{2026, 1, 1, 8, 0, 0, 0});
        const char* const messages[] = {"Запуск выполнения сценария группы", "Источник:KC5120-05/контакт 12",
                                        "Источник:ModBus/реле 3", "Воспроизведение: Пожарная тревога.mp3",
                                        "Останов выполнения сценария группы"};
        int written = 0;
        for (int day = 0; day < kDays; ++day) {
            const std::int64_t opened = first + day * calendar::kDayMs;
            std::ofstream out(folder / journalFileName(f, calendar::fromWallMilliseconds(opened)), std::ios::binary);
            const int lines = (kLines - written) / (kDays - day);
            for (int n = 0; n < lines; ++n) {
                const LocalDateTime t = calendar::fromWallMilliseconds(opened + n * 300'000LL);
                out << cp1251::fromUtf8(journalLine(f, t, messages[(day + n) % 5])) << "\r\n";
            }
            written += lines;
        }
    }
    ~YearFolder() { fs::remove_all(station); }

    fs::path station;
    fs::path folder;
};

inline const YearFolder& yearOfJournals()
{
    static const YearFolder folder;
    return folder;
}

} // namespace darvent::bench

// The window "Архив журналов" itself on a year of daily journals (100 000 lines), drawn
// offscreen: opening it (listing and the newest journal shown), and a filter across every
// journal from typing to the lines in the view, the first (every file read) and the next.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"
#include "ui/settings/journal_archive_window.h"

namespace {

using namespace darvent;
namespace fs = std::filesystem;

struct YearFolder {
    YearFolder()
    {
        char pattern[] = "/tmp/archive-window-bench-XXXXXX";
        station = mkdtemp(pattern);
        folder = station / "Logs Recording";
        fs::create_directory(folder);
        const RegionalFormats f = RegionalFormats::russian();
        const std::int64_t first = calendar::wallMilliseconds(LocalDateTime{2026, 1, 1, 8, 0, 0, 0});
        int written = 0;
        for (int day = 0; day < 365; ++day) {
            const std::int64_t opened = first + day * calendar::kDayMs;
            std::ofstream out(folder / journalFileName(f, calendar::fromWallMilliseconds(opened)), std::ios::binary);
            const int lines = (100'000 - written) / (365 - day);
            for (int n = 0; n < lines; ++n)
                out << cp1251::fromUtf8(journalLine(f, calendar::fromWallMilliseconds(opened + n * 300'000LL),
                                                    n % 5 == 0 ? "Пожарная тревога: зона 3" : "Источник:ModBus/реле 3"))
                    << "\r\n";
            written += lines;
        }
    }
    ~YearFolder() { fs::remove_all(station); }
    fs::path station;
    fs::path folder;
};

void BM_ArchiveWindowOpens(benchmark::State& state)
{
    static const YearFolder year;
    const auto reader = makePosixJournalReader();
    const JournalArchiveSource source{*reader, year.folder.string(), RegionalFormats::russian()};
    for (auto _ : state) {
        JournalArchiveWindow window(source);
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.shown().lines.size());
    }
}
BENCHMARK(BM_ArchiveWindowOpens)->Unit(benchmark::kMillisecond);

void BM_ArchiveWindowFilterAcrossTheYear(benchmark::State& state)
{
    static const YearFolder year;
    const auto reader = makePosixJournalReader();
    const JournalArchiveSource source{*reader, year.folder.string(), RegionalFormats::russian()};
    const bool first = state.range(0) == 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<JournalArchiveWindow>(source);
        window->show();
        auto* text = window->findChild<QLineEdit*>("EditArchiveText");
        if (!first) {
            window->findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
            text->setText("реле");
            QMetaObject::invokeMethod(text, "returnPressed");
        }
        QApplication::processEvents();
        state.ResumeTiming();
        text->setText("ПОЖАРНАЯ");
        window->findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
        QMetaObject::invokeMethod(text, "returnPressed");
        QApplication::processEvents();
        shown = static_cast<std::size_t>(window->findChild<QListView*>("ListArchiveLines")->model()->rowCount());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ArchiveWindowFilterAcrossTheYear)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

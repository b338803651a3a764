// The journal archive on a year of daily journals, 100 000 lines in all, on disk: listing
// the folder (what opening the window waits for), the first filter across every file (each
// file read and decoded), a filter on files already read, and a week's range.
#include <benchmark/benchmark.h>

#include "core/journal/journal_archive.h"
#include "year_of_journals.h"

namespace {

using namespace darvent;
// Times listing and querying one folder of journals, which year() builds once and every benchmark
// here shares. An archive made inside a timed loop starts with no journal read, while one made
// before the loop lasts through all the passes. Either way refresh() lists the folder before the
// first query.
const bench::YearFolder& year() { return bench::yearOfJournals(); }

// Made on the first call and kept until the program ends, so the reader outlives the archives
// built from source().
std::unique_ptr<JournalReader>& reader()
{
    static std::unique_ptr<JournalReader> r = makePosixJournalReader();
    return r;
}

JournalArchiveSource source() { return {*reader(), year().folder.string(), RegionalFormats::russian()}; }

void BM_ArchiveListOpens(benchmark::State& state)
{
    for (auto _ : state) {
        JournalArchive archive(source());
        archive.refresh();
        benchmark::DoNotOptimize(archive.files().size());
    }
    JournalArchive archive(source());
    archive.refresh();
    state.counters["files"] = static_cast<double>(archive.files().size());
}
BENCHMARK(BM_ArchiveListOpens)->Unit(benchmark::kMillisecond);

void BM_ArchiveFirstFilterAcrossTheYear(benchmark::State& state)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        JournalArchive archive(source());
        archive.refresh();
        // The journals hold this word as "Пожарная" in one message of five, so about 20 000 lines
        // match if case is ignored.
        const ArchiveResult r = archive.query(ArchiveQuery{"ПОЖАРНАЯ", std::nullopt, std::nullopt, true, -1});
        lines = r.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["matched"] = static_cast<double>(lines);
}
BENCHMARK(BM_ArchiveFirstFilterAcrossTheYear)->Unit(benchmark::kMillisecond);

void BM_ArchiveEveryLineOfTheYear(benchmark::State& state)
{
    JournalArchive archive(source());
    archive.refresh();
    std::size_t lines = 0;
    for (auto _ : state) {
        const ArchiveResult r = archive.query(ArchiveQuery{"", std::nullopt, std::nullopt, true, -1});
        lines = r.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ArchiveEveryLineOfTheYear)->Unit(benchmark::kMillisecond);

void BM_ArchiveNextFilter(benchmark::State& state)
{
    JournalArchive archive(source());
    archive.refresh();
    // Left untimed, so that the first reading of the journals stays out of the loop.
    archive.query(ArchiveQuery{"", std::nullopt, std::nullopt, true, -1});
    const char* const words[] = {"реле", "контакт 12", "Останов", "нет такого текста"};
    std::size_t n = 0;
    for (auto _ : state) {
        // Three of the words each occur in one message of five and the last in none; the sixth
        // pass (n = 5) is back at words[1].
        const ArchiveResult r = archive.query(ArchiveQuery{words[n++ % 4], std::nullopt, std::nullopt, true, -1});
        benchmark::DoNotOptimize(r.lines.size());
    }
}
BENCHMARK(BM_ArchiveNextFilter)->Unit(benchmark::kMillisecond);

void BM_ArchiveWeekRange(benchmark::State& state)
{
    JournalArchive archive(source());
    archive.refresh();
    std::size_t lines = 0;
    for (auto _ : state) {
        // A June journal's 274 lines, five minutes apart from 8:00, end at 6:45 the next day. The
        // 31 May journal thus holds lines of 1 June, and that of 7 June holds lines past this
        // range.
        const ArchiveResult r = archive.query(ArchiveQuery{"", LocalDateTime{2026, 6, 1, 0, 0, 0, 0},
                                                           LocalDateTime{2026, 6, 7, 23, 59, 59, 0}, true, -1});
        lines = r.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ArchiveWeekRange)->Unit(benchmark::kMillisecond);

} // namespace

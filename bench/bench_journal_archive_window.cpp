// The window "Архив журналов" itself on a year of daily journals (100 000 lines), drawn
// offscreen: opening it (listing and the newest journal shown), and a filter across every
// journal from typing to the lines in the view, the first (every file read) and the next.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

#include "ui/settings/journal_archive_window.h"
#include "year_of_journals.h"

namespace {

using namespace darvent;
// Drives the real window as an operator would and runs the Qt event loop by hand, so that drawing
// and queued work fall inside the measured time. Controls are found by object name, so renaming
// one in the window breaks the lookup here. The reader and source are declared before the window
// and so outlive it.
void BM_ArchiveWindowOpens(benchmark::State& state)
{
    const bench::YearFolder& year = bench::yearOfJournals();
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
    const bench::YearFolder& year = bench::yearOfJournals();
    const auto reader = makePosixJournalReader();
    const JournalArchiveSource source{*reader, year.folder.string(), RegionalFormats::russian()};
    const bool first = state.range(0) == 0;
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that reset() can destroy the window while timing is paused.
        auto window = std::make_unique<JournalArchiveWindow>(source);
        window->show();
        auto* text = window->findChild<QLineEdit*>("EditArchiveText");
        // The warm case (argument 1) first runs another filter over all files, so the timed one
        // finds the journals already read.
        if (!first) {
            window->findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
            text->setText("реле");
            QMetaObject::invokeMethod(text, "returnPressed");
        }
        QApplication::processEvents();
        state.ResumeTiming();
        text->setText("ПОЖАРНАЯ");
        // The text is set before the box is ticked, so a handler of the tick already sees the new
        // filter. In the warm case the box is ticked already and this emits no toggle.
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
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

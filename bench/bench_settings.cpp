// Settings save and load of a complete file (every key and a playlist of 100 entries),
// without the paced pauses: the work the file itself costs, in memory and on disk.
#include <benchmark/benchmark.h>

#include "../tests/core/settings_fakes.h"
#include "core/config/settings_job.h"
#include "core/timing/timer_table.h"

namespace {

using namespace darvent;

// Joins a settings job to a model with 100 playlist entries and runs it to the end in one call.
// The storage comes from the caller and must outlive the rig; the job is declared last, so the
// members it is built from exist before it and are destroyed after it. saveAndLoad uses one rig
// per run for all four benchmarks, chosen by its two flags.
struct Rig {
    explicit Rig(IniStorage& storage)
        : job({scheduler, dialogs, storage, clock, RegionalFormats::russian(),
               [this](const std::string& p) { return model.existingFiles.count(p) != 0; }},
              registry)
    {
        scheduler.createStationTimers();
        model.bindTo(registry);
        model.fillVaried(11);
        for (int k = 1; k <= 100; ++k) {
            model.playlist.push_back("/home/operator/Сообщения/сообщение " + std::to_string(k) + ".mp3");
            model.existingFiles.insert(model.playlist.back());
        }
        // run() depends on this: an unpaced job finishes inside start().
        job.setPaced(false);
    }
    bool run(SettingsJob::Kind kind, const std::string& path)
    {
        bool ok = false;
        // The callback writes to a local by reference, so it must not be called after run()
        // returns. If it is not called at all, the result stays false.
        job.start(kind, path, [&](bool r) { ok = r; });
        return ok;
    }
    ManualScheduler scheduler;
    FileDialogs dialogs;
    FakeClock clock;
    SettingsRegistry registry;
    SettingsModel model;
    SettingsJob job;
};

void saveAndLoad(benchmark::State& state, bool onDisk, bool load)
{
    TempDir dir;
    MemoryIniStorage memory;
    DiskIniStorage disk;
    IniStorage& storage = onDisk ? static_cast<IniStorage&>(disk) : memory;
    Rig rig(storage);
    const std::string path = onDisk ? dir.file("Config.ini") : "/Config.ini";
    // This untimed save gives the load cases a file to read, and the save cases then write over an
    // existing one.
    if (!rig.run(SettingsJob::Kind::Save, path)) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        // Emptied so that the 100 entries checked after the loop can only come from the last load.
        if (load)
            rig.model.playlist.clear();
        if (!rig.run(load ? SettingsJob::Kind::Load : SettingsJob::Kind::Save, path)) {
            state.SkipWithError("job failed");
            return;
        }
    }
    if (load && rig.model.playlist.size() != 100)
        state.SkipWithError("playlist not rebuilt");
    state.counters["keys"] = 1711 + 100;
}

} // namespace

// The two flags are onDisk, then load.
BENCHMARK_CAPTURE(saveAndLoad, save_in_memory, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndLoad, load_in_memory, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndLoad, save_on_disk, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveAndLoad, load_on_disk, true, true)->Unit(benchmark::kMillisecond);

// One display tick of the level meter: the spectrum of the newest 256 output samples
// (Hann window, FFT) and the frame computed from it with the shapes that draw it; and the
// whole tick of the player on a playing stream.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "../tests/core/fake_audio_backend.h"
#include "support/station_fakes.h"
#include "core/audio/level_meter.h"
#include "core/audio/message_player.h"
#include "core/timing/timer_table.h"
#include "platform/audio/fft_analyser.h"

namespace {

using namespace darvent;

std::array<float, FftAnalyser::kSize> speechLikeSamples(int phase)
{
    std::array<float, FftAnalyser::kSize> samples{};
    for (int n = 0; n < FftAnalyser::kSize; ++n) {
        const double t = (n + phase) / 44100.0;
        samples[static_cast<std::size_t>(n)] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                                  0.2 * std::sin(2 * std::numbers::pi * 1870 * t) +
                                                                  0.05 * std::sin(2 * std::numbers::pi * 5400 * t));
    }
    return samples;
}

// Spectrum, next frame and its shapes: the work of one tick apart from the player.
void BM_SpectrumAndFrame(benchmark::State& state)
{
    FftAnalyser analyser;
    const auto a = speechLikeSamples(0);
    const auto b = speechLikeSamples(977);
    MeterFrame frame;
    bool flip = false;
    for (auto _ : state) {
        const Spectrum s = analyser.analyse(flip ? a : b);
        frame = nextMeterFrame(frame, s);
        auto shapes = meterShapes(frame);
        benchmark::DoNotOptimize(shapes.data());
        flip = !flip;
    }
}
BENCHMARK(BM_SpectrumAndFrame)->Unit(benchmark::kMicrosecond);

// The player's display tick on a playing stream: times, volume, end check, frame (the
// spectrum comes from the test back end, so this adds the player's own share).
void BM_PlayerDisplayTick(benchmark::State& state)
{
    ManualScheduler scheduler;
    scheduler.createStationTimers();
    FakeAudioBackend audio([&scheduler] { return scheduler.now(); });
    ScriptedDialogs dialogs;
    struct NoFiles : MessageFileDialog {
        std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
        {
            return {"/msg/a.mp3"};
        }
    } files;
    MessagePlayer player(PlayerEnvironment{scheduler, audio, dialogs, files, [](const std::string&) { return true; },
                                           [](const std::string&) {}});
    audio.lengthsMs["/msg/a.mp3"] = 1'000'000'000;
    for (std::size_t k = 0; k < audio.playingSpectrum.size(); ++k)
        audio.playingSpectrum[k] = 0.1f / static_cast<float>(k + 1);
    player.menuAddFiles();
    player.selectEntry(0);
    player.pressPlay();
    for (auto _ : state) {
        player.displayTick();
        benchmark::DoNotOptimize(player.view().levelMeter().bar[0]);
    }
}
BENCHMARK(BM_PlayerDisplayTick)->Unit(benchmark::kMicrosecond);

} // namespace

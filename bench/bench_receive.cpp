// Throughput of the controller link's receive path: status frames cut from a byte stream
// that arrives in uneven chunks with idle polls between bursts, clean and with garbage
// bursts between the frames.
#include <benchmark/benchmark.h>

#include <random>

#include "support/link_rig.h"
#include "support/timer_probe.h"
#include "core/protocol/frames.h"

namespace {

using namespace darvent;
using Bytes = std::vector<std::uint8_t>;

// The controller's bursts (each frame, and each garbage run when asked, with idle time
// around it), cut into uneven chunks; an empty chunk is a poll that finds the line idle.
std::vector<Bytes> makeChunks(bool withGarbage, std::size_t& frames, std::size_t& bytes)
{
    std::mt19937 rng(42);
    std::vector<Bytes> bursts;
    frames = 0;
    for (int i = 0; i < 200; ++i) {
        StatusBlock block{};
        for (auto& b : block)
            b = static_cast<std::uint8_t>(rng());
        bursts.push_back(makeStatusFrame(block));
        ++frames;
        if (withGarbage) {
            Bytes run(1 + rng() % 200);
            for (std::size_t k = 0; k < run.size(); ++k)
                run[k] = k % 17 == 0 ? kStatusFrameType : static_cast<std::uint8_t>(rng());
            bursts.push_back(std::move(run));
        }
    }
    bytes = 0;
    std::vector<Bytes> chunks;
    for (const Bytes& burst : bursts) {
        bytes += burst.size();
        for (std::size_t at = 0; at < burst.size();) {
            const std::size_t n = std::min<std::size_t>(burst.size() - at, 1 + rng() % 120);
            chunks.emplace_back(burst.begin() + static_cast<std::ptrdiff_t>(at),
                                burst.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
        }
        chunks.emplace_back();
    }
    return chunks;
}

void receiveStream(benchmark::State& state, bool withGarbage)
{
    std::size_t frames = 0, bytes = 0;
    const auto chunks = makeChunks(withGarbage, frames, bytes);
    LinkRig rig;
    rig.startWith({"KC-5120 line"});
    // Only the receive poll runs: the poll is called directly, one read per chunk, and the
    // overview "draws" after every read so that no frame meets the throttle.
    TimerProbe{rig.scheduler}.timer(StationTimer::Heartbeat).stop();
    FrameReceiver& receiver = rig.link->receiver();
    std::uint64_t accepted = 0;
    for (auto _ : state) {
        const auto before = receiver.acceptedFrames();
        for (const auto& chunk : chunks) {
            if (!chunk.empty())
                rig.driver.queue(rig.controller(), chunk);
            receiver.poll();
            receiver.clearNewStatus();
        }
        accepted += receiver.acceptedFrames() - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["frames_accepted_per_pass"] =
        static_cast<double>(accepted) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["frames_sent_per_pass"] = static_cast<double>(frames);
}

void BM_ReceiveCleanStream(benchmark::State& state) { receiveStream(state, false); }
void BM_ReceiveStreamWithGarbage(benchmark::State& state) { receiveStream(state, true); }

BENCHMARK(BM_ReceiveCleanStream);
BENCHMARK(BM_ReceiveStreamWithGarbage);

} // namespace

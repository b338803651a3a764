// Fuzz target for the receive path of the controller link: a byte stream made of valid,
// damaged and raw pieces reaches the link at arbitrary split points, with idle polls between
// some of them and acknowledgements outstanding at times. It must never crash, never hold
// more than one incomplete frame, and never accept a status frame whose checksum is wrong.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/link_rig.h"
#include "core/protocol/frames.h"

namespace {

using darvent::kStatusFrameSize;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_receive: %s\n", what);
    std::abort();
}

// The accepted block must sit in the stream as 0x91 + block + a CRC-8 that holds.
bool acceptedFromValidFrame(const Bytes& stream, const darvent::StatusBlock& block)
{
    auto from = stream.begin();
    for (;;) {
        auto at = std::search(from, stream.end(), block.begin(), block.end());
        if (at == stream.end())
            return false;
        const auto p = static_cast<std::size_t>(at - stream.begin());
        if (p >= 1 && p - 1 + kStatusFrameSize <= stream.size() && stream[p - 1] == darvent::kStatusFrameType &&
            darvent::statusFrameValid(&stream[p - 1]))
            return true;
        from = at + 1;
    }
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace darvent;
    Reader in{data, size};
    Bytes stream;
    std::vector<std::size_t> cuts;   // chunk ends, in stream offsets
    std::vector<std::size_t> pauses; // the line is idle for one poll after these offsets
    // Script: each op byte appends a piece, cuts a chunk, or acts on the link.
    struct Action {
        std::size_t at;  // stream offset when it happens
        std::uint8_t op; // 0 = overview draws, 1 = a command frame is sent
    };
    std::vector<Action> actions;
    while (in.more()) {
        const std::uint8_t op = in.next();
        switch (op % 7) {
        case 0: { // valid frame with a block from the input
            StatusBlock block{};
            const std::size_t n = std::min<std::size_t>(in.next(), block.size());
            for (std::size_t i = 0; i < n; ++i)
                block[i] = in.next();
            const Bytes f = makeStatusFrame(block);
            stream.insert(stream.end(), f.begin(), f.end());
            break;
        }
        case 1: { // valid frame with one byte damaged
            StatusBlock block{};
            block.fill(in.next());
            Bytes f = makeStatusFrame(block);
            f[in.next() % f.size()] ^= static_cast<std::uint8_t>(in.next() | 1);
            stream.insert(stream.end(), f.begin(), f.end());
            break;
        }
        case 2: { // raw bytes
            const std::size_t n = in.next();
            for (std::size_t i = 0; i < n && in.more(); ++i)
                stream.push_back(in.next());
            break;
        }
        case 3:
            cuts.push_back(stream.size());
            break;
        case 4:
            actions.push_back({stream.size(), 0});
            break;
        case 5:
            actions.push_back({stream.size(), 1});
            break;
        case 6:
            cuts.push_back(stream.size());
            pauses.push_back(stream.size());
            break;
        }
    }
    cuts.push_back(stream.size());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::sort(pauses.begin(), pauses.end());
    pauses.erase(std::unique(pauses.begin(), pauses.end()), pauses.end());

    LinkRig rig;
    rig.startWith({"KC-5120 line"});
    if (!rig.link->controllerOpen())
        fail("controller adapter did not open");
    std::size_t from = 0;
    std::size_t nextAction = 0;
    std::uint8_t entry = 1;
    for (std::size_t cut : cuts) {
        for (; nextAction < actions.size() && actions[nextAction].at <= from; ++nextAction) {
            if (actions[nextAction].op == 0) {
                rig.link->clearNewStatus();
            } else {
                rig.link->image().write(entry, static_cast<std::uint8_t>(rig.link->image().value(entry) + 1));
                entry = static_cast<std::uint8_t>(entry % 101 + 1);
                rig.link->exchangeTick();
            }
        }
        if (std::binary_search(pauses.begin(), pauses.end(), from))
            rig.scheduler.advance(10); // nothing queued: the poll finds the line idle
        if (cut == from)
            continue;
        const auto before = rig.link->receiver().acceptedFrames();
        rig.driver.queue(rig.controller(), Bytes(stream.begin() + static_cast<std::ptrdiff_t>(from),
                                                 stream.begin() + static_cast<std::ptrdiff_t>(cut)));
        rig.scheduler.advance(10);
        // One poll takes at most the read area; a longer burst takes one poll per area.
        for (std::size_t taken = FrameReceiver::kReadArea; taken < cut - from; taken += FrameReceiver::kReadArea)
            rig.scheduler.advance(10);
        from = cut;
        if (rig.driver.queued(rig.controller()) != 0)
            fail("a read left bytes behind");
        if (rig.link->receiver().pendingBytes() >= kStatusFrameSize)
            fail("receive buffer holds more than one incomplete frame");
        if (rig.link->receiver().acceptedFrames() != before && !acceptedFromValidFrame(stream, rig.link->statusBlock()))
            fail("accepted a status frame whose checksum is wrong");
    }
    return 0;
}

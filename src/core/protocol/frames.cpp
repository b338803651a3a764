/*
 * Builds the command and status frames, each closed by a CRC-8 over all bytes before it, and
 * checks a status frame by recomputing that byte.
 */
#include "core/protocol/frames.h"

#include <algorithm>

#include "core/protocol/crc8.h"

namespace darvent {

CommandFrame makeCommandFrame(std::uint8_t index, std::uint8_t value)
{
    CommandFrame frame{index, value, 0};
    frame[2] = crc8(frame.data(), 2);
    return frame;
}

std::vector<std::uint8_t> makeStatusFrame(const StatusBlock& block)
{
    std::vector<std::uint8_t> frame(kStatusFrameSize);
    frame[0] = kStatusFrameType;
    std::copy(block.begin(), block.end(), frame.begin() + 1);
    frame[kStatusFrameSize - 1] = crc8(frame.data(), kStatusFrameSize - 1);
    return frame;
}

bool statusFrameValid(const std::uint8_t* frame)
{
    // Reads 337 bytes, so the caller must hold a whole frame.
    return crc8(frame, kStatusFrameSize - 1) == frame[kStatusFrameSize - 1];
}

} // namespace darvent

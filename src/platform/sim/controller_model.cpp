#include "platform/sim/controller_model.h"

#include <algorithm>
#include <vector>

namespace darvent {

namespace {

constexpr std::int64_t kUsPerMs = 1000;

SimWireConfig controllerLine()
{
    SimWireConfig config;
    config.pacing = SimWirePacing::bytesPerSecond(ControllerModel::kLineBytesPerSecond);
    config.chunked = true;
    config.outputCapacity = ControllerModel::kOutputCapacity;
    return config;
}

} // namespace

ControllerModel::ControllerModel(std::uint32_t seed) : m_wire(controllerLine(), seed) {}

void ControllerModel::advance(std::int64_t nowMs)
{
    const std::int64_t nowUs = nowMs * kUsPerMs;
    if (!m_wire.started()) {
        m_wire.start(nowUs);
        m_nextFrameUs = nowUs;
    }
    if (nowUs < m_wire.nowUs())
        return;
    // A long pause (nobody polled, adapter pulled out) does not produce a pile of old frames.
    if (m_nextFrameUs + m_framePeriodUs < nowUs)
        m_nextFrameUs += (nowUs - m_nextFrameUs) / m_framePeriodUs * m_framePeriodUs;
    m_wire.advance(nowUs, this);
}

void ControllerModel::sendDue(std::int64_t atUs)
{
    // The clock keeps running while the controller is silent.
    if (!m_wire.silent()) {
        const auto frame = m_installation.statusFrame();
        ++m_framesSent;
        m_wire.send(std::vector<std::uint8_t>(frame.begin(), frame.end()), atUs,
                    {.alone = false, .exposed = true, .watchedBytes = kStatusFrameSize});
    }
    m_nextFrameUs += m_framePeriodUs;
}

void ControllerModel::arrived(const SimWireArrival& arrival)
{
    // Noise may have broken the frame's check; the station drops such a frame unseen.
    if (!m_arrivalObserver || !statusFrameValid(arrival.bytes.data()))
        return;
    SimFrameArrival frame{arrival.first, arrival.spliced, {}};
    std::copy_n(arrival.bytes.begin() + 1, kStatusBlockSize, frame.block.begin());
    m_arrivalObserver(frame);
}

void ControllerModel::receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMs)
{
    advance(nowMs);
    const std::int64_t atUs = m_wire.nowUs();
    // Acknowledgements travel as pieces of their own: the station only accepts one that
    // starts a read.
    m_installation.receive(data, size, atUs, [this, atUs](const CommandFrame& ack) {
        m_wire.send(std::vector<std::uint8_t>(ack.begin(), ack.end()), atUs, {.alone = true});
    });
}

std::size_t ControllerModel::readOutput(std::uint8_t* buffer, std::size_t size)
{
    return m_wire.readOutput(buffer, size);
}

void ControllerModel::discardOutput()
{
    m_wire.discard();
    m_installation.dropInput();
}

std::int64_t ControllerModel::nextDueMs() const
{
    if (!m_wire.started())
        return 0;
    std::int64_t dueUs = m_wire.nextDueUs();
    if (!m_wire.silent())
        dueUs = std::min(dueUs, m_nextFrameUs);
    if (dueUs == kNothingDue)
        return kNothingDue;
    return (dueUs + kUsPerMs - 1) / kUsPerMs;
}

} // namespace darvent

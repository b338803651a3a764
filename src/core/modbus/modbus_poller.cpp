#include "core/modbus/modbus_poller.h"

#include <algorithm>

#include "core/modbus/modbus_frames.h"
#include "core/modbus/modbus_line.h"
#include "core/modbus/modbus_settings.h"
#include "core/modbus/modbus_view.h"
#include "core/modbus/relay_number_fields.h"
#include "core/timing/scheduler.h"
#include "core/timing/timer_table.h"

namespace darvent {

namespace {
// The count only has to tell 0, 1 and more apart; it stops growing long before overflow.
constexpr int kMissedCap = 1'000'000;
} // namespace

ModbusPoller::ModbusPoller(Scheduler& scheduler, ModbusLine& line, const ModbusSettings& settings,
                           const RelayNumberFields& relays, ModbusView& view)
    : m_line(line), m_settings(settings), m_relays(relays), m_view(view),
      m_txdTimer(scheduler.claim(StationTimer::ModbusRequest, [this] { sendRequest(); })), m_rxdTimer(scheduler.claim(StationTimer::ModbusReceive, [this] { evaluateAnswer(); })),
      m_txdLampTimer(scheduler.claim(StationTimer::ModbusTxdLampOff, [this] { txdLampOff(); })),
      m_rxdLampTimer(scheduler.claim(StationTimer::ModbusRxdLampOff, [this] { rxdLampOff(); })), m_readArea(kReadArea)
{
}

void ModbusPoller::startPolling()
{
    if (m_line.isOpen())
        m_txdTimer->start();
}

void ModbusPoller::sendRequest()
{
    // A closed adapter is tried again at the next tick.
    if (!m_line.isOpen())
        return;
    m_txdTimer->stop();
    const ModbusRequest request = makeReadCoilsRequest(m_settings.deviceAddress());
    for (std::uint8_t byte : request)
        m_line.write(&byte, 1);
    m_rxdTimer->start();
    m_view.transmitLamp.set(colors::kLime);
    m_txdLampTimer->start();
    m_missed = std::min(m_missed + 1, kMissedCap);
    if (m_missed > 1)
        m_view.answering.set(false);
}

void ModbusPoller::evaluateAnswer()
{
    m_rxdTimer->stop();
    std::uint32_t waiting = 0;
    if (m_line.waitingBytes(waiting)) {
        // Everything waiting is taken, so a late answer goes with this read and the next
        // request starts on an empty line.
        std::uint32_t first = 0; // bytes of the first read: the answer, if it is one
        for (std::uint32_t left = waiting, round = 0; left > 0; ++round) {
            std::uint32_t got = 0;
            const std::uint32_t wanted = std::min(left, kReadArea);
            if (!m_line.read(m_readArea.data(), wanted, got) || got == 0)
                break;
            got = std::min(got, wanted);
            if (round == 0)
                first = got;
            left -= got;
        }
        if (waiting == modbus::kAnswerSize) {
            m_missed = 0;
            m_view.answering.set(true);
            // Only bytes that this read delivered are looked at; a read that fell short is
            // treated like a damaged answer.
            const AnswerEvaluation answer =
                first == modbus::kAnswerSize
                    ? darvent::evaluateAnswer(m_readArea.data(), first, m_relays.relayNumbers())
                    : AnswerEvaluation{};
            if (answer.input) {
                m_view.inputByte.set(*answer.input);
                m_view.receiveLamp.set(colors::kLime);
                m_rxdLampTimer->start();
            }
        }
    }
    m_txdTimer->start();
}

void ModbusPoller::txdLampOff()
{
    m_view.transmitLamp.set(colors::kGrey);
    m_txdLampTimer->stop();
}

void ModbusPoller::rxdLampOff()
{
    m_view.receiveLamp.set(colors::kGrey);
    m_rxdLampTimer->stop();
}

void ModbusPoller::substituteInputByte(std::uint8_t value) { m_view.inputByte.set(value); }

std::uint8_t ModbusPoller::inputByte() const { return m_view.inputByte.get(); }

bool ModbusPoller::answering() const { return m_view.answering.get(); }

} // namespace darvent

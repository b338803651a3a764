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
// A line that still delivers after this many reads is noise; the rest goes with the next
// evaluation.
constexpr int kReadRounds = 16;
} // namespace

ModbusPoller::ModbusPoller(Scheduler& scheduler, ModbusLine& line, const ModbusSettings& settings,
                           const RelayNumberFields& relays, ModbusView& view)
    : m_line(line), m_settings(settings), m_relays(relays), m_view(view),
      m_txdTimer(scheduler.claim(StationTimer::ModbusRequest, [this] { sendRequest(); })), m_rxdTimer(scheduler.claim(StationTimer::ModbusReceive, [this] { evaluateAnswer(); })),
      m_txdLampTimer(scheduler.claim(StationTimer::ModbusTxdLampOff, [this] { txdLampOff(); })),
      m_rxdLampTimer(scheduler.claim(StationTimer::ModbusRxdLampOff, [this] { rxdLampOff(); })), m_readArea(kReadArea)
{
    m_line.setReopenedHandler([this] { m_txdTimer->start(); });
}

ModbusPoller::~ModbusPoller() { m_line.setReopenedHandler({}); }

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
    // A byte the line does not take ends the request there: the device drops a part of a
    // request for its checksum, so TxD stays dark and the request waits for its answer in
    // vain, as one the device did not hear.
    bool whole = true;
    for (const std::uint8_t& byte : request) {
        const LineResult<std::size_t> written = m_line.write(std::span(&byte, 1));
        if (!written || *written != 1) {
            whole = false;
            break;
        }
    }
    m_rxdTimer->start();
    if (whole) {
        m_view.transmitLamp.set(colors::kLime);
        m_txdLampTimer->start();
    }
    m_missed = std::min(m_missed + 1, kMissedCap);
    if (m_missed > 1)
        m_view.answering.set(false);
}

void ModbusPoller::evaluateAnswer()
{
    m_rxdTimer->stop();
    // Everything waiting is taken, so a late answer goes with this read and the next request
    // starts on an empty line. Only the bytes of the first read can be the answer.
    std::size_t total = 0;
    std::size_t first = 0;
    for (int round = 0; round < kReadRounds; ++round) {
        const LineResult<std::size_t> got = m_line.readWaiting(m_readArea);
        if (!got || *got == 0)
            break;
        const std::size_t count = std::min(*got, m_readArea.size());
        if (round == 0)
            first = count;
        total += count;
    }
    if (total == modbus::kAnswerSize) {
        m_missed = 0;
        m_view.answering.set(true);
        // A first read that fell short is treated like a damaged answer.
        const AnswerEvaluation answer = first == modbus::kAnswerSize
                                            ? darvent::evaluateAnswer(m_readArea.data(), first, m_relays.relayNumbers())
                                            : AnswerEvaluation{};
        if (answer.input) {
            m_view.inputByte.set(*answer.input);
            m_view.receiveLamp.set(colors::kLime);
            m_rxdLampTimer->start();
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

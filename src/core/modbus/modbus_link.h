// The ModBus link as one piece: the settings frame, the relay number fields, the poll and
// what the operator sees of them. The station owns one and forwards window events to it.
#pragma once

#include "core/modbus/modbus_poller.h"
#include "core/modbus/modbus_settings.h"
#include "core/modbus/modbus_view.h"
#include "core/modbus/relay_number_fields.h"

namespace darvent {

class ModbusLine;
class Scheduler;

class ModbusLink {
public:
    // The scheduler must already hold the station timers (createStationTimers).
    ModbusLink(Scheduler& scheduler, ModbusLine& line)
        : m_settings(line), m_poller(scheduler, line, m_settings, m_relays, m_view)
    {}
    ModbusLink(const ModbusLink&) = delete;
    ModbusLink& operator=(const ModbusLink&) = delete;

    ModbusSettings& settings() { return m_settings; }
    RelayNumberFields& relays() { return m_relays; }
    ModbusView& view() { return m_view; }
    const ModbusView& view() const { return m_view; }
    ModbusPoller& poller() { return m_poller; }
    const ModbusInputs& inputs() const { return m_poller; }

    // Every activation of the main window.
    void onActivated() { m_poller.startPolling(); }

private:
    ModbusView m_view;
    ModbusSettings m_settings;
    RelayNumberFields m_relays;
    ModbusPoller m_poller;
};

} // namespace darvent

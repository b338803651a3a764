// What a test rig or a measurement reaches past the windows' views: the status bytes a
// contact closes, the command image, the drawing state the windows follow, the ModBus
// line's relay numbers and the scenario engine. The program itself never makes one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/station/station.h"

namespace darvent {

class StationProbe {
public:
    explicit StationProbe(Station& station) : m_station(station) {}

    // As if the controller's next status frame carried this byte (a contact closing).
    void substituteStatusByte(std::size_t offset, std::uint8_t value)
    {
        m_station.m_link->substituteStatusByte(offset, value);
    }
    CommandImage& commandImage() { return m_station.m_link->image(); }
    LinkView& linkView() { return m_station.m_link->view(); }
    ModbusView& modbusView() { return m_station.m_modbus->view(); }
    RelayNumberFields& modbusRelays() { return m_station.m_modbus->relays(); }
    const ScenarioEngine& scenarioEngine() const { return m_station.m_scenarios->engine(); }

private:
    Station& m_station;
};

} // namespace darvent

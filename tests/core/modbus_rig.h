// A ModBus link on virtual time over the scripted adapter driver: adapter 0 is the
// controller line, adapter 1 the ModBus line; the test queues what the device answers and
// reads back the bytes the station wrote.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "core/station/adapter_modbus_line.h"
#include "core/modbus/crc16.h"
#include "core/modbus/modbus_link.h"
#include "support/link_rig.h"

namespace darvent {

using Bytes = std::vector<std::uint8_t>;

// A read-coils answer carrying these 32 data bytes, with its CRC (or a damaged one).
inline Bytes coilAnswer(const std::array<std::uint8_t, 32>& data, bool goodCrc = true, std::uint8_t address = 2)
{
    Bytes answer(37);
    answer[0] = address;
    answer[1] = 0x01;
    answer[2] = 32;
    std::copy(data.begin(), data.end(), answer.begin() + 3);
    const std::uint16_t crc = crc16Modbus(answer.data(), 35);
    answer[35] = crcLow(crc);
    answer[36] = static_cast<std::uint8_t>(crcHigh(crc) ^ (goodCrc ? 0 : 0x5A));
    return answer;
}

// An answer whose data byte 3 + i is `value` and all others are 0.
inline Bytes coilAnswerWith(std::size_t dataIndex, std::uint8_t value, bool goodCrc = true)
{
    std::array<std::uint8_t, 32> data{};
    data.at(dataIndex) = value;
    return coilAnswer(data, goodCrc);
}

struct ModbusRig {
    LinkRig rig;
    std::unique_ptr<AdapterModbusLine> line;
    std::unique_ptr<ModbusLink> mb;

    // Opens both adapters; activated: the poll's first request goes out after 300 ms.
    explicit ModbusRig(bool activated = true)
    {
        rig.startWith({"KC-5120 line", "RS-485 line"});
        line = std::make_unique<AdapterModbusLine>(rig.link->adapters());
        mb = std::make_unique<ModbusLink>(rig.scheduler, *line);
        if (activated)
            mb->onActivated();
    }

    FakeAdapterDriver::LineId handle() const { return rig.modbus(); }
    std::vector<FakeAdapterDriver::Chunk>& writes() { return rig.driver.writes[handle()]; }
    void deviceSends(Bytes bytes) { rig.driver.queue(handle(), std::move(bytes)); }
    void advance(std::int64_t ms) { rig.scheduler.advance(ms); }
    const Timer& timer(StationTimer id) const { return rig.scheduler.timer(id); }
    std::uint8_t input() const { return mb->inputs().inputByte(); }
    bool answering() const { return mb->inputs().answering(); }
};

} // namespace darvent

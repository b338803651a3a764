/*
 * Supplies the driver's error texts and a default non-waiting read built from the status and read
 * calls.
 */
#include "core/link/adapter_driver.h"

#include <algorithm>
#include <array>

namespace darvent {

const char* adapterErrorText(AdapterStatus status)
{
    // Indexed by status, so the order of entries is the code itself: 2 gives " - Device not
    // found...", while 18 and above give an empty text.
    static constexpr std::array<const char*, 18> kTexts{
        "",
        " - Invalid handle...",
        " - Device not found...",
        " - Device not opened...",
        " - General IO error...",
        " - Insufficient resources...",
        " - Invalid parameter...",
        " - Invalid baud rate...",
        " Device not opened for erase...",
        " Device not opened for write...",
        " - Failed to write...",
        " - EEPROM read failed...",
        " - EEPROM write failed...",
        " - EEPROM erase failed...",
        " - EEPROM not present...",
        " - EEPROM not programmed...",
        " - Invalid arguments...",
        " - Other error ...",
    };
    return status < kTexts.size() ? kTexts[status] : "";
}

AdapterStatus AdapterDriver::readWaiting(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n,
                                         std::uint32_t& got)
{
    // Zeroed first, so a failed status call or an empty queue reports no bytes.
    got = 0;
    AdapterQueues queues;
    if (const AdapterStatus status = getStatus(handle, queues); status != adapter_status::kOk)
        return status;
    // With 100 bytes queued and n of 64 it asks for 64; with 10 queued, for 10.
    const std::uint32_t wanted = std::min(queues.receive, n);
    if (wanted == 0)
        return adapter_status::kOk;
    const AdapterStatus status = read(handle, buffer, wanted, got);
    // Keeps the reported count within what was requested, whatever read() put there.
    got = std::min(got, wanted);
    return status;
}

} // namespace darvent

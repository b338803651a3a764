#include "core/link/adapter_driver.h"

#include <array>

namespace darvent {

const char* adapterErrorText(AdapterStatus status)
{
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

} // namespace darvent

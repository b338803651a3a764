// The adapter driver on Linux serial devices: USB serial adapters found through udev (or
// device paths given explicitly), opened raw and non-blocking, rate set from the divisor.
#pragma once

#include "core/link/adapter_driver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace darvent {

// One USB serial device as the system lists it.
struct TtyAdapterEntry {
    std::string kernelName;  // "ttyUSB0"
    std::string devicePath;  // "/dev/ttyUSB0"
    std::string description; // USB product string; empty when the device has none
};

using TtyAdapterLister = std::function<std::vector<TtyAdapterEntry>()>;

// Where the driver tells the person at the desk what only they can mend (a device the
// station's user may not open); by default standard error.
using TtyWarningSink = std::function<void(const std::string&)>;

// Every tty with a USB device among its parents, in no particular order (the driver sorts
// them with adapterOrderLess).
std::vector<TtyAdapterEntry> listUsbTtyAdapters();

// Kernel names in natural order: digit runs compare by value, so ttyUSB2 < ttyUSB10.
bool kernelNameLess(std::string_view a, std::string_view b);

// Order of the listed adapters: USB serial converters (ttyUSB*) first, then USB modems and
// CDC boards (ttyACM*), then any other tty with a USB parent; kernel order within each. A
// modem or a development board plugged in beside the adapters never becomes adapter 0.
bool adapterOrderLess(std::string_view a, std::string_view b);

// The adapters' baud clock; a divisor d gives 3 000 000 / d baud.
inline constexpr std::uint32_t kAdapterBaudClock = 3'000'000;

class TtyAdapterDriver final : public AdapterDriver {
public:
    TtyAdapterDriver();
    explicit TtyAdapterDriver(TtyAdapterLister lister);
    ~TtyAdapterDriver() override;

    TtyAdapterDriver(const TtyAdapterDriver&) = delete;
    TtyAdapterDriver& operator=(const TtyAdapterDriver&) = delete;

    // Makes these device paths adapters 0, 1, ... in this order, each described by its path,
    // instead of the system's USB list; an empty list returns to the system's list.
    void setExplicitPorts(std::vector<std::string> paths);
    // A device that exists but refuses the station's user is named once, with the remedy,
    // until it opens; the adapter status stays "device not opened" as for any other refusal.
    void setWarningSink(TtyWarningSink sink);

    AdapterStatus countAdapters(std::uint32_t& count) override;
    AdapterStatus describe(std::uint32_t index, std::string& description) override;
    AdapterStatus openByDescription(const std::string& description, AdapterHandle& handle) override;
    AdapterStatus setDivisor(AdapterHandle handle, std::uint16_t divisor) override;
    AdapterStatus setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize) override;
    AdapterStatus setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon,
                                 std::uint8_t xoff) override;
    AdapterStatus getStatus(AdapterHandle handle, AdapterQueues& queues) override;
    AdapterStatus read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got) override;
    AdapterStatus readWaiting(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n,
                              std::uint32_t& got) override;
    AdapterStatus write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                        std::uint32_t& written) override;
    AdapterStatus close(AdapterHandle handle) override;

    // The line rate of an open adapter as the device reports it; empty for a handle that is
    // not open.
    std::optional<std::uint32_t> currentRate(AdapterHandle handle) const;
    // The device path behind an open adapter; empty for a handle that is not open.
    std::string devicePath(AdapterHandle handle) const;

private:
    struct ListedAdapter {
        std::string devicePath;
        std::string description;
    };
    struct OpenPort {
        int fd = -1;
        std::string devicePath;
        std::uint32_t rate = 0;
    };

    std::vector<ListedAdapter> listAdapters() const;
    const OpenPort* findPort(AdapterHandle handle) const;
    bool isOpen(const std::string& devicePath) const;
    AdapterHandle freeHandle() const;

    TtyAdapterLister m_lister;
    std::vector<std::string> m_explicitPorts;
    std::map<AdapterHandle, OpenPort> m_ports;
    TtyWarningSink m_warn;
    std::set<std::string> m_refusedPaths;
};

} // namespace darvent

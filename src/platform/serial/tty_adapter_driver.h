// The adapters on Linux serial devices: USB serial adapters found through udev (or device
// paths given explicitly), each opened as a raw, non-blocking tty line.
#pragma once

#include "core/link/adapter_lines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace darvent {

// One USB serial device as the system lists it.
struct TtyAdapterEntry {
    std::string kernelName;   // "ttyUSB0"
    std::string devicePath;   // "/dev/ttyUSB0"
    std::string description;  // USB product string; empty when the device has none
    std::string serial = {};  // udev's ID_SERIAL (vendor, model and serial number); may be empty
    std::string usbPath = {}; // udev's ID_PATH (the USB port it sits in); may be empty
};

using TtyAdapterLister = std::function<std::vector<TtyAdapterEntry>()>;

// Where the driver tells the person at the desk what only they can mend (a device the
// station's user may not open); by default standard error.
using TtyWarningSink = std::function<void(const std::string&)>;

// Every tty with a USB device among its parents, in no particular order (the driver sorts
// them with adapterOrderLess).
std::vector<TtyAdapterEntry> listUsbTtyAdapters();

// The identity of each entry, by index: its ID_SERIAL, which follows the adapter to any USB
// port; its ID_PATH when it has no serial or shares it with another entry of the list (cheap
// clones all carry one serial number); empty when the system tells neither.
std::vector<std::string> adapterIdentities(const std::vector<TtyAdapterEntry>& entries);

// The entries in the station's order (adapterOrderLess, stable).
void sortInStationOrder(std::vector<TtyAdapterEntry>& entries);

// Kernel names in natural order: digit runs compare by value, so ttyUSB2 < ttyUSB10.
bool kernelNameLess(std::string_view a, std::string_view b);

// Order of the listed adapters: USB serial converters (ttyUSB*) first, then USB modems and
// CDC boards (ttyACM*), then any other tty with a USB parent; kernel order within each. A
// modem or a development board plugged in beside the adapters never becomes adapter 0.
bool adapterOrderLess(std::string_view a, std::string_view b);

class TtySerialLine;

class TtyAdapterDriver final : public AdapterLines {
public:
    TtyAdapterDriver();
    explicit TtyAdapterDriver(TtyAdapterLister lister);

    TtyAdapterDriver(const TtyAdapterDriver&) = delete;
    TtyAdapterDriver& operator=(const TtyAdapterDriver&) = delete;

    // Makes these device paths adapters 0, 1, ... in this order, each described by its path
    // and without an identity (their roles come from the command line, nothing is remembered
    // for them), instead of the system's USB list; an empty list returns to the system's list.
    void setExplicitPorts(std::vector<std::string> paths);
    // A device that exists but refuses the station's user is named once, with the remedy,
    // until it opens; the opening fails with "device not opened" as for any other refusal.
    void setWarningSink(TtyWarningSink sink);

    LineResult<AdapterList> listAdapters() override;
    LineResult<std::unique_ptr<SerialLine>> open(const AdapterEntry& entry) override;
    // The same, as the tty line it is.
    LineResult<std::unique_ptr<TtySerialLine>> openTty(const AdapterEntry& entry);
    // The first adapter of this description not yet open.
    LineResult<std::unique_ptr<TtySerialLine>> openTty(const std::string& description)
    {
        return openTty(AdapterEntry{description, {}});
    }

private:
    struct ListedAdapter {
        std::string devicePath;
        std::string description;
        std::string identity;
    };

    std::vector<ListedAdapter> listed() const;

    TtyAdapterLister m_lister;
    std::vector<std::string> m_explicitPorts;
    // Device paths of the lines open now; each line takes its path out when it closes, also
    // after the driver is gone.
    std::shared_ptr<std::set<std::string>> m_openPaths = std::make_shared<std::set<std::string>>();
    TtyWarningSink m_warn;
    std::set<std::string> m_refusedPaths;
};

// One open tty, raw and non-blocking.
class TtySerialLine final : public SerialLine {
public:
    TtySerialLine(int fd, std::string devicePath, std::shared_ptr<std::set<std::string>> openPaths);
    ~TtySerialLine() override;
    TtySerialLine(const TtySerialLine&) = delete;
    TtySerialLine& operator=(const TtySerialLine&) = delete;

    LineResult<void> setRate(LineRate rate) override;
    LineResult<std::size_t> readWaiting(std::span<std::uint8_t> into) override;
    LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override;
    LineResult<std::size_t> unsentBytes() override;

    // The line rate as the device reports it.
    std::uint32_t currentRate() const { return m_rate; }
    const std::string& devicePath() const { return m_devicePath; }

private:
    int m_fd;
    std::string m_devicePath;
    std::uint32_t m_rate = 0;
    std::shared_ptr<std::set<std::string>> m_openPaths;
};

} // namespace darvent

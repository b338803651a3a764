#include "platform/serial/tty_adapter_driver.h"

#include "platform/serial/tty_line.h"

#include <libudev.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace darvent {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view digitRun(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && isDigit(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

std::string_view withoutLeadingZeros(std::string_view digits)
{
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

std::string clipped(std::string text)
{
    if (text.size() > kMaxDescriptionLength)
        text.resize(kMaxDescriptionLength);
    return text;
}

LineError ioError(int error)
{
    switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case EPIPE:
        return LineError::IoError;
    default:
        return LineError::Other;
    }
}

// The result of a non-blocking read or write: a line with nothing to give or no room to
// take is not an error, only zero bytes moved.
LineResult<std::size_t> transferred(ssize_t count)
{
    if (count >= 0)
        return static_cast<std::size_t>(count);
    const int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
        return std::size_t{0};
    return ioError(error);
}

// What the desk must do about a device the station's user may not open.
std::string permissionRemedy(const std::string& devicePath)
{
    return "darvent-station: no permission to open " + devicePath +
           ": add the station's user to the dialout group (sudo usermod -aG dialout USER, then log in again)"
           " and make sure the station's udev rule 60-darvent-station-serial.rules gives USB serial converters"
           " to that group (the package installs it in /usr/lib/udev/rules.d; otherwise copy it to"
           " /etc/udev/rules.d), then plug the adapter in again";
}

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

} // namespace

bool kernelNameLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view left = withoutLeadingZeros(digitRun(a, i));
            const std::string_view right = withoutLeadingZeros(digitRun(b, j));
            if (left.size() != right.size())
                return left.size() < right.size();
            if (left != right)
                return left < right;
            continue;
        }
        const auto left = static_cast<unsigned char>(a[i]);
        const auto right = static_cast<unsigned char>(b[j]);
        if (left != right)
            return left < right;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return j < b.size();
    // Equal by value ("ttyUSB01", "ttyUSB1"): the plain text decides, so the order is total.
    return a < b;
}

namespace {

int adapterKind(std::string_view kernelName)
{
    if (kernelName.starts_with("ttyUSB"))
        return 0;
    if (kernelName.starts_with("ttyACM"))
        return 1;
    return 2;
}

} // namespace

bool adapterOrderLess(std::string_view a, std::string_view b)
{
    const int kindA = adapterKind(a);
    const int kindB = adapterKind(b);
    if (kindA != kindB)
        return kindA < kindB;
    return kernelNameLess(a, b);
}

std::vector<TtyAdapterEntry> listUsbTtyAdapters()
{
    std::vector<TtyAdapterEntry> entries;
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return entries;
    std::unique_ptr<udev_enumerate, UdevDeleter> enumeration(udev_enumerate_new(context.get()));
    if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumeration.get()) < 0)
        return entries;

    udev_list_entry* item = nullptr;
    udev_list_entry_foreach(item, udev_enumerate_get_list_entry(enumeration.get()))
    {
        std::unique_ptr<udev_device, UdevDeleter> device(
            udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(item)));
        if (!device)
            continue;
        // The parent belongs to the child device and is released with it.
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device");
        const char* node = udev_device_get_devnode(device.get());
        const char* name = udev_device_get_sysname(device.get());
        if (!usb || !node || !name)
            continue;
        const char* product = udev_device_get_sysattr_value(usb, "product");
        // udev's own names for the device, as its rules made them for /dev/serial/by-id and
        // by-path; set on the tty itself.
        const char* serial = udev_device_get_property_value(device.get(), "ID_SERIAL");
        const char* usbPath = udev_device_get_property_value(device.get(), "ID_PATH");
        entries.push_back({name, node, product ? product : "", serial ? serial : "", usbPath ? usbPath : ""});
    }
    return entries;
}

std::vector<std::string> adapterIdentities(const std::vector<TtyAdapterEntry>& entries)
{
    std::vector<std::string> identities;
    for (const TtyAdapterEntry& entry : entries) {
        const bool shared = !entry.serial.empty() && std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
                                                         return e.serial == entry.serial;
                                                     }) > 1;
        identities.push_back(entry.serial.empty() || shared ? entry.usbPath : entry.serial);
    }
    return identities;
}

void sortInStationOrder(std::vector<TtyAdapterEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const TtyAdapterEntry& a, const TtyAdapterEntry& b) {
        return adapterOrderLess(a.kernelName, b.kernelName);
    });
}

TtyAdapterDriver::TtyAdapterDriver() : TtyAdapterDriver(listUsbTtyAdapters) {}

TtyAdapterDriver::TtyAdapterDriver(TtyAdapterLister lister)
    : m_lister(std::move(lister)), m_warn([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); })
{}

void TtyAdapterDriver::setWarningSink(TtyWarningSink sink) { m_warn = std::move(sink); }

void TtyAdapterDriver::setExplicitPorts(std::vector<std::string> paths) { m_explicitPorts = std::move(paths); }

std::vector<TtyAdapterDriver::ListedAdapter> TtyAdapterDriver::listed() const
{
    std::vector<ListedAdapter> adapters;
    if (!m_explicitPorts.empty()) {
        for (const std::string& path : m_explicitPorts)
            adapters.push_back({path, clipped(path), {}});
        return adapters;
    }
    std::vector<TtyAdapterEntry> entries = m_lister ? m_lister() : std::vector<TtyAdapterEntry>{};
    // The system lists devices in no fixed order; the kind and kernel name give the station a
    // "first" and "second" adapter for those whose roles are not remembered.
    sortInStationOrder(entries);
    const std::vector<std::string> identities = adapterIdentities(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        TtyAdapterEntry& entry = entries[i];
        std::string description = entry.description.empty() ? entry.kernelName : std::move(entry.description);
        adapters.push_back({std::move(entry.devicePath), clipped(std::move(description)), identities[i]});
    }
    return adapters;
}

LineResult<AdapterList> TtyAdapterDriver::listAdapters()
{
    AdapterList list;
    for (ListedAdapter& adapter : listed())
        list.push_back({std::move(adapter.description), std::move(adapter.identity)});
    return list;
}

LineResult<std::unique_ptr<SerialLine>> TtyAdapterDriver::open(const AdapterEntry& entry)
{
    LineResult<std::unique_ptr<TtySerialLine>> opened = openTty(entry);
    if (!opened)
        return opened.error();
    return std::unique_ptr<SerialLine>(std::move(*opened));
}

LineResult<std::unique_ptr<TtySerialLine>> TtyAdapterDriver::openTty(const AdapterEntry& entry)
{
    const std::vector<ListedAdapter> adapters = listed();
    // An identity names one adapter wherever it sits; without one, two cables of one make
    // share a product string and the first one not yet open is taken, so opening the same
    // description twice reaches both.
    const std::string wanted = entry.identity.empty() ? clipped(entry.description.value_or("")) : std::string{};
    const auto matches = [&](const ListedAdapter& adapter) {
        return entry.identity.empty() ? !wanted.empty() && adapter.description == wanted
                                      : adapter.identity == entry.identity;
    };
    const auto match = std::find_if(adapters.begin(), adapters.end(), [&](const ListedAdapter& adapter) {
        return matches(adapter) && m_openPaths->count(adapter.devicePath) == 0;
    });
    if (match == adapters.end())
        return std::any_of(adapters.begin(), adapters.end(), matches) ? LineError::DeviceNotOpened
                                                                      : LineError::DeviceNotFound;

    const int fd = ::open(match->devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && m_refusedPaths.insert(match->devicePath).second && m_warn)
            m_warn(permissionRemedy(match->devicePath));
        return (error == ENOENT || error == ENODEV || error == ENXIO) ? LineError::DeviceNotFound
                                                                      : LineError::DeviceNotOpened;
    }
    // Only one program at a time should drive an adapter, as with the vendor's driver.
    ::ioctl(fd, TIOCEXCL);
    if (tty_line::makeRaw8N1(fd) != 0) {
        ::close(fd);
        return LineError::DeviceNotOpened;
    }
    m_refusedPaths.erase(match->devicePath);
    return std::make_unique<TtySerialLine>(fd, match->devicePath, m_openPaths);
}

TtySerialLine::TtySerialLine(int fd, std::string devicePath, std::shared_ptr<std::set<std::string>> openPaths)
    : m_fd(fd), m_devicePath(std::move(devicePath)), m_openPaths(std::move(openPaths))
{
    m_openPaths->insert(m_devicePath);
    tty_line::readRate(m_fd, m_rate);
}

TtySerialLine::~TtySerialLine()
{
    // The descriptor is released even when close reports an error (Linux never retries it).
    ::close(m_fd);
    m_openPaths->erase(m_devicePath);
}

LineResult<void> TtySerialLine::setRate(LineRate rate)
{
    const std::uint32_t baud = rate.baud();
    if (baud == 0)
        return LineError::InvalidBaudRate;
    if (const int error = tty_line::setRate(m_fd, baud)) {
        // A device that cannot run at this rate (or a terminal that keeps no rate) refuses
        // it; the line keeps its previous rate.
        return (error == EINVAL || error == ENOTTY || error == ENOTSUP) ? LineError::InvalidBaudRate : ioError(error);
    }
    std::uint32_t actual = 0;
    m_rate = (tty_line::readRate(m_fd, actual) == 0 && actual != 0) ? actual : baud;
    return {};
}

LineResult<std::size_t> TtySerialLine::readWaiting(std::span<std::uint8_t> into)
{
    if (into.empty())
        return std::size_t{0};
    // A non-blocking read takes what is there, or nothing, in one call.
    const ssize_t count = ::read(m_fd, into.data(), into.size());
    // End of file on a terminal: the device hung up, as a pulled adapter does.
    if (count == 0)
        return LineError::IoError;
    return transferred(count);
}

LineResult<std::size_t> TtySerialLine::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::size_t{0};
    return transferred(::write(m_fd, bytes.data(), bytes.size()));
}

LineResult<std::size_t> TtySerialLine::unsentBytes()
{
    int transmit = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &transmit) != 0)
        return ioError(errno);
    return static_cast<std::size_t>(std::max(transmit, 0));
}

} // namespace darvent

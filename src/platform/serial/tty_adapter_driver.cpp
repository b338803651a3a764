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

AdapterStatus ioStatus(int error)
{
    switch (error) {
    case EIO:
    case ENODEV:
    case ENXIO:
    case EPIPE:
        return adapter_status::kIoError;
    default:
        return adapter_status::kOtherError;
    }
}

// The result of a non-blocking read or write: a line with nothing to give or no room to
// take is not an error, only zero bytes moved.
AdapterStatus transferStatus(ssize_t count, std::uint32_t& moved)
{
    if (count >= 0) {
        moved = static_cast<std::uint32_t>(count);
        return adapter_status::kOk;
    }
    const int error = errno;
    return (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) ? adapter_status::kOk : ioStatus(error);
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
        entries.push_back({name, node, product ? product : ""});
    }
    return entries;
}

TtyAdapterDriver::TtyAdapterDriver() : TtyAdapterDriver(listUsbTtyAdapters) {}

TtyAdapterDriver::TtyAdapterDriver(TtyAdapterLister lister)
    : m_lister(std::move(lister)), m_warn([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); })
{
}

void TtyAdapterDriver::setWarningSink(TtyWarningSink sink) { m_warn = std::move(sink); }


TtyAdapterDriver::~TtyAdapterDriver()
{
    for (const auto& [handle, port] : m_ports)
        ::close(port.fd);
}

void TtyAdapterDriver::setExplicitPorts(std::vector<std::string> paths) { m_explicitPorts = std::move(paths); }

std::vector<TtyAdapterDriver::ListedAdapter> TtyAdapterDriver::listAdapters() const
{
    std::vector<ListedAdapter> adapters;
    if (!m_explicitPorts.empty()) {
        for (const std::string& path : m_explicitPorts)
            adapters.push_back({path, clipped(path)});
        return adapters;
    }
    std::vector<TtyAdapterEntry> entries = m_lister ? m_lister() : std::vector<TtyAdapterEntry>{};
    // The system lists devices in no fixed order; the kind and kernel name give the station a
    // stable "first" and "second" adapter across runs and replugs.
    std::stable_sort(entries.begin(), entries.end(), [](const TtyAdapterEntry& a, const TtyAdapterEntry& b) {
        return adapterOrderLess(a.kernelName, b.kernelName);
    });
    for (TtyAdapterEntry& entry : entries) {
        std::string description = entry.description.empty() ? entry.kernelName : std::move(entry.description);
        adapters.push_back({std::move(entry.devicePath), clipped(std::move(description))});
    }
    return adapters;
}

const TtyAdapterDriver::OpenPort* TtyAdapterDriver::findPort(AdapterHandle handle) const
{
    const auto found = m_ports.find(handle);
    return found == m_ports.end() ? nullptr : &found->second;
}

bool TtyAdapterDriver::isOpen(const std::string& devicePath) const
{
    return std::any_of(m_ports.begin(), m_ports.end(),
                       [&](const auto& item) { return item.second.devicePath == devicePath; });
}

AdapterHandle TtyAdapterDriver::freeHandle() const
{
    AdapterHandle handle = 1;
    while (m_ports.count(handle) != 0)
        ++handle;
    return handle;
}

AdapterStatus TtyAdapterDriver::countAdapters(std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(listAdapters().size());
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::describe(std::uint32_t index, std::string& description)
{
    const std::vector<ListedAdapter> adapters = listAdapters();
    if (index >= adapters.size())
        return adapter_status::kDeviceNotFound;
    description = adapters[index].description;
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::openByDescription(const std::string& description, AdapterHandle& handle)
{
    const std::string wanted = clipped(description);
    const std::vector<ListedAdapter> adapters = listAdapters();
    // Two cables of one make share a product string: the first one not yet open is taken, so
    // opening the same description twice reaches both.
    const auto match = std::find_if(adapters.begin(), adapters.end(), [&](const ListedAdapter& adapter) {
        return adapter.description == wanted && !isOpen(adapter.devicePath);
    });
    if (match == adapters.end()) {
        const bool listed = std::any_of(adapters.begin(), adapters.end(),
                                        [&](const ListedAdapter& adapter) { return adapter.description == wanted; });
        return listed ? adapter_status::kDeviceNotOpened : adapter_status::kDeviceNotFound;
    }

    const int fd = ::open(match->devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if ((error == EACCES || error == EPERM) && m_refusedPaths.insert(match->devicePath).second && m_warn)
            m_warn(permissionRemedy(match->devicePath));
        return (error == ENOENT || error == ENODEV || error == ENXIO) ? adapter_status::kDeviceNotFound
                                                                      : adapter_status::kDeviceNotOpened;
    }
    // Only one program at a time should drive an adapter, as with the vendor's driver.
    ::ioctl(fd, TIOCEXCL);
    if (tty_line::makeRaw8N1(fd) != 0) {
        ::close(fd);
        return adapter_status::kDeviceNotOpened;
    }
    m_refusedPaths.erase(match->devicePath);
    OpenPort port{fd, match->devicePath, 0};
    tty_line::readRate(fd, port.rate);
    handle = freeHandle();
    m_ports.emplace(handle, std::move(port));
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::setDivisor(AdapterHandle handle, std::uint16_t divisor)
{
    const auto found = m_ports.find(handle);
    if (found == m_ports.end())
        return adapter_status::kInvalidHandle;
    if (divisor == 0)
        return adapter_status::kInvalidBaudRate;
    // Rounded to the nearest whole baud: 53 gives 56 604.
    const std::uint32_t rate = (kAdapterBaudClock + divisor / 2u) / divisor;
    OpenPort& port = found->second;
    if (const int error = tty_line::setRate(port.fd, rate)) {
        // A device that cannot run at this rate (or a terminal that keeps no rate) refuses
        // it; the line keeps its previous rate.
        return (error == EINVAL || error == ENOTTY || error == ENOTSUP) ? adapter_status::kInvalidBaudRate
                                                                        : ioStatus(error);
    }
    std::uint32_t actual = 0;
    port.rate = (tty_line::readRate(port.fd, actual) == 0 && actual != 0) ? actual : rate;
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::setUsbParameters(AdapterHandle handle, std::uint32_t inSize, std::uint32_t outSize)
{
    if (!findPort(handle))
        return adapter_status::kInvalidHandle;
    if (inSize == 0 || outSize == 0)
        return adapter_status::kInvalidParameter;
    // The kernel's USB serial drivers choose their own transfer sizes; there is nothing to
    // set, and the station does not depend on them.
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::setFlowControl(AdapterHandle handle, std::uint16_t mode, std::uint8_t xon,
                                               std::uint8_t xoff)
{
    const OpenPort* port = findPort(handle);
    if (!port)
        return adapter_status::kInvalidHandle;
    tty_line::FlowControl flow = tty_line::FlowControl::None;
    switch (mode) {
    case kFlowNone:
        flow = tty_line::FlowControl::None;
        break;
    case kFlowRtsCts:
        flow = tty_line::FlowControl::RtsCts;
        break;
    case kFlowXonXoff:
        flow = tty_line::FlowControl::XonXoff;
        break;
    default:
        // DTR/DSR handshake has no termios counterpart.
        return adapter_status::kInvalidParameter;
    }
    const int error = tty_line::setFlowControl(port->fd, flow, xon, xoff);
    return error == 0 ? adapter_status::kOk : ioStatus(error);
}

AdapterStatus TtyAdapterDriver::getStatus(AdapterHandle handle, AdapterQueues& queues)
{
    const OpenPort* port = findPort(handle);
    if (!port)
        return adapter_status::kInvalidHandle;
    int receive = 0;
    int transmit = 0;
    if (::ioctl(port->fd, FIONREAD, &receive) != 0 || ::ioctl(port->fd, TIOCOUTQ, &transmit) != 0)
        return ioStatus(errno);
    queues.receive = static_cast<std::uint32_t>(std::max(receive, 0));
    queues.transmit = static_cast<std::uint32_t>(std::max(transmit, 0));
    queues.event = 0;
    return adapter_status::kOk;
}

AdapterStatus TtyAdapterDriver::read(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n, std::uint32_t& got)
{
    got = 0;
    const OpenPort* port = findPort(handle);
    if (!port)
        return adapter_status::kInvalidHandle;
    if (n == 0)
        return adapter_status::kOk;
    if (!buffer)
        return adapter_status::kInvalidParameter;
    const ssize_t count = ::read(port->fd, buffer, n);
    // End of file on a terminal: the device hung up, as a pulled adapter does.
    if (count == 0)
        return adapter_status::kIoError;
    return transferStatus(count, got);
}

AdapterStatus TtyAdapterDriver::readWaiting(AdapterHandle handle, std::uint8_t* buffer, std::uint32_t n,
                                            std::uint32_t& got)
{
    // A non-blocking read takes what is there, or nothing, in one call: no status query first.
    return read(handle, buffer, n, got);
}

AdapterStatus TtyAdapterDriver::write(AdapterHandle handle, const std::uint8_t* data, std::uint32_t n,
                                      std::uint32_t& written)
{
    written = 0;
    const OpenPort* port = findPort(handle);
    if (!port)
        return adapter_status::kInvalidHandle;
    if (n == 0)
        return adapter_status::kOk;
    if (!data)
        return adapter_status::kInvalidParameter;
    return transferStatus(::write(port->fd, data, n), written);
}

AdapterStatus TtyAdapterDriver::close(AdapterHandle handle)
{
    const auto found = m_ports.find(handle);
    if (found == m_ports.end())
        return adapter_status::kInvalidHandle;
    const int result = ::close(found->second.fd);
    const int error = errno;
    m_ports.erase(found);
    // The descriptor is released even when close reports an error (Linux never retries it).
    return (result == 0 || error == EINTR) ? adapter_status::kOk : ioStatus(error);
}

std::optional<std::uint32_t> TtyAdapterDriver::currentRate(AdapterHandle handle) const
{
    const OpenPort* port = findPort(handle);
    if (!port)
        return std::nullopt;
    return port->rate;
}

std::string TtyAdapterDriver::devicePath(AdapterHandle handle) const
{
    const OpenPort* port = findPort(handle);
    return port ? port->devicePath : std::string{};
}

} // namespace darvent

#include "platform/serial/udev_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

#include <fcntl.h>

#include <cstring>

namespace darvent {

UdevMonitor::UdevMonitor(std::function<void()> onDevicesChanged, QObject* parent, const std::string& source)
    : QObject(parent), m_onDevicesChanged(std::move(onDevicesChanged))
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, source.c_str());
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return;
    // The event loop must never wait on this socket, whatever libudev's default.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

UdevMonitor::~UdevMonitor()
{
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool UdevMonitor::isDeviceSetChange(const char* action)
{
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

void UdevMonitor::drain()
{
    // One plug can queue several messages; they are all taken now and reported as one
    // change, since the station re-reads the whole adapter list anyway.
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        changed = changed || isDeviceSetChange(udev_device_get_action(device));
        udev_device_unref(device);
    }
    if (changed && m_onDevicesChanged)
        m_onDevicesChanged();
}

} // namespace darvent

// The devices-changed notification on Linux: a udev monitor of the tty subsystem whose
// socket is watched by the Qt event loop; a tty appearing or going away raises the event.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
struct udev;
struct udev_monitor;

namespace darvent {

class UdevMonitor final : public QObject {
    Q_OBJECT
public:
    // source is the netlink source of libudev: "udev" (events after udev has processed
    // them, device nodes ready) or "kernel".
    explicit UdevMonitor(std::function<void()> onDevicesChanged, QObject* parent = nullptr,
                         const std::string& source = "udev");
    ~UdevMonitor() override;

    // False when the monitor could not be set up; the station then simply hears of no
    // device change.
    bool isActive() const { return m_notifier != nullptr; }

    // Whether a udev action changes the set of device nodes.
    static bool isDeviceSetChange(const char* action);

private:
    void drain();

    std::function<void()> m_onDevicesChanged;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace darvent

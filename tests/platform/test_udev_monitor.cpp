// The devices-changed notification: which udev actions count as a change, and a monitor
// that cannot be set up stays quiet instead of failing.
#include "platform/serial/udev_monitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace darvent {
namespace {

TEST(UdevMonitor, OnlyAddAndRemoveChangeTheSetOfDevices)
{
    struct Case {
        const char* action;
        bool change;
    };
    for (const Case& c :
         {Case{"add", true}, Case{"remove", true}, Case{"change", false}, Case{"bind", false}, Case{"unbind", false},
          Case{"move", false}, Case{"online", false}, Case{"", false}, Case{"added", false}, Case{nullptr, false}})
        EXPECT_EQ(UdevMonitor::isDeviceSetChange(c.action), c.change) << (c.action ? c.action : "(none)");
}

TEST(UdevMonitor, AMonitorThatCannotBeCreatedRaisesNothing)
{
    int events = 0;
    UdevMonitor monitor([&] { ++events; }, nullptr, "no-such-netlink-source");
    EXPECT_FALSE(monitor.isActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, 0);
}

} // namespace
} // namespace darvent

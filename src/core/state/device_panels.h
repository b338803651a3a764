// The 73 device panels of the overview (ZB1 ... ZB64 and VL/DK1 ... VL/DK9): colour,
// present mark, monitor check box and name of each, and where each sits on the wiring
// picture (the window names the panels' controls by device, ui/control/device_panel). Devices are numbered as the name editor counts them: 1 ... 9 are VL/DK1 ...
// VL/DK9, 10 ... 73 are ZB1 ... ZB64.
#pragma once

#include <array>
#include <string>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/state/status_block.h"

namespace darvent {

inline constexpr int kDeviceCount = kConsoleCount + kBlockCount;

constexpr int consoleDevice(int m) { return m; }
constexpr int blockDevice(int n) { return n + kConsoleCount; }
constexpr bool validDevice(int device) { return device >= 1 && device <= kDeviceCount; }
constexpr bool isBlockDevice(int device) { return device > kConsoleCount && device <= kDeviceCount; }

namespace panel_colors {
inline constexpr Rgb kGreen = fromBgr(0x008000);
inline constexpr Rgb kRed = fromBgr(0x0000FF);
inline constexpr Rgb kGrey = fromBgr(0x808080);
inline constexpr Rgb kCaption = colors::kWhite;
} // namespace panel_colors

struct PanelRect {
    int left = 0;
    int top = 0;
    int width = 110;
    int height = 40;
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// What the window needs to build one device panel.
struct DeviceLayout {
    int device = 0;
    bool block = false;
    int number = 0;           // n of ZBn or m of VL/DKm
    std::string defaultName;  // ZB1 ... ZB64, VL/DK1 ... VL/DK9
    PanelRect rect;           // on the wiring picture
    Point editorOrigin;       // added to the pointer position to place the name editor
};

// Device 1 ... 73.
DeviceLayout deviceLayout(int device);

struct DevicePanel {
    Property<Rgb> color{panel_colors::kGrey};
    // The panel's Tag: 1 while a monitored device answers.
    Property<bool> present{false};
    // The monitor check box: the device is installed and its state is shown.
    Property<bool> monitored{false};
    // The caption; plain text whatever it holds.
    Property<std::string> name;
};

class DevicePanels {
public:
    DevicePanels();
    DevicePanels(const DevicePanels&) = delete;
    DevicePanels& operator=(const DevicePanels&) = delete;

    // Device 1 ... 73; a number outside that range is a programming error (std::out_of_range).
    DevicePanel& device(int device) { return m_panels.at(static_cast<std::size_t>(device - 1)); }
    const DevicePanel& device(int device) const { return m_panels.at(static_cast<std::size_t>(device - 1)); }
    DevicePanel& block(int n) { return device(blockDevice(n)); }
    const DevicePanel& block(int n) const { return device(blockDevice(n)); }
    DevicePanel& console(int m) { return device(consoleDevice(m)); }
    const DevicePanel& console(int m) const { return device(consoleDevice(m)); }

private:
    std::array<DevicePanel, kDeviceCount> m_panels;
};

} // namespace darvent

/*
 * Derives a device's name and place from its number by arithmetic, and gives the panels their
 * initial names from the same mapping.
 */
#include "core/state/device_panels.h"

#include <stdexcept>

namespace darvent {

DeviceLayout deviceLayout(int device)
{
    if (!validDevice(device))
        throw std::out_of_range("device number");
    DeviceLayout layout;
    layout.device = device;
    layout.block = isBlockDevice(device);
    if (layout.block) {
        // Eight rows of eight blocks right of the console column.
        const int n = device - kConsoleCount;
        // ZB10 is device 19: n = 10 gives row 1, column 1, so the panel sits at left 449, top 100.
        const int r = (n - 1) / 8;
        const int c = (n - 1) % 8;
        layout.number = n;
        layout.defaultName = "ZB" + std::to_string(n);
        layout.rect = PanelRect{334 + 115 * c, 20 + 80 * r};
        layout.editorOrigin = Point{334 + 115 * c, 80 * r};
    } else {
        const int m = device;
        layout.number = m;
        layout.defaultName = "VL/DK" + std::to_string(m);
        // Consoles form one column with a 70 pixel step: VL/DK3 has its top at 21 + 140 = 161.
        layout.rect = PanelRect{80, 21 + 70 * (m - 1)};
        layout.editorOrigin = Point{80, 70 * (m - 1)};
    }
    return layout;
}

DevicePanels::DevicePanels()
{
    for (int d = 1; d <= kDeviceCount; ++d)
        device(d).name.set(deviceLayout(d).defaultName);
}

} // namespace darvent

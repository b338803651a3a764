// What the main window shell shows apart from the subsystems' own state: caption,
// timer-precision text, status-strip captions owned by later subsystems, tab images and
// the window geometry decided at the first activation.
#pragma once

#include <string>

#include "core/common/caption.h"
#include "core/common/property.h"

namespace darvent {

struct ShellView {
    Property<std::string> caption;
    Property<std::string> label589{std::string("Точность системного таймера =")};
    // Fault caption of the overview: hidden until a device reports a fault.
    Property<Caption> messageErrorZB{Caption{"Неисправность в системе ZB!", colors::kRed, false}};
    // Shown while the input simulation's contacts replace the real ones.
    Property<Caption> inputSimulationCaption{
        Caption{"Имитация входов: реальные входы не учитываются", colors::kRed, false}};
    // Loading caption with its gauge: shown only while settings load.
    Property<Caption> label591{Caption{"", colors::kWhite, false}};
    Property<bool> gauge1Visible{false};
    // Image index of the tab headers (4 = no image).
    Property<int> tabSheet1Image{4};
    Property<int> tabSheet4Image{4};
    // Geometry: scale factor applied once before the window is maximised.
    Property<double> windowScale{1.0};
    Property<bool> maximized{false};
};

} // namespace darvent

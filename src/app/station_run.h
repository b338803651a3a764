// The station program's run after its parts are built: window creation (a failure ends
// the program once its box is confirmed), the main window, the event loop.
#pragma once

#include <functional>

class QWidget;

#include "core/shell/help_locator.h"
#include "core/station/station_views.h"

namespace darvent {

class DeferredHelp;
class QtDialogs;
class Station;

struct StationRun {
    Station& station;
    QtDialogs& dialogs;
    DeferredHelp& help;
    HelpLocator locator;
    // True when the link asked the program to end while it was being created.
    std::function<bool()> quitRequested;
    // Shows windows that stand beside the main window (the simulator's), before it is shown.
    std::function<void()> showBeside;
    // What the windows get: the station's views completed by the entry point.
    std::function<StationViews()> views = {};
    // The demo's simulator window, once showBeside has made it; F12 brings it back.
    std::function<QWidget*()> simulator = {};
};

// The program's exit status: 1 when creation fails or the program was asked to end before
// its event loop ran, else the event loop's.
int runStation(const StationRun& run);

} // namespace darvent

/*
 * Creates the station, ties the main window to the dialogs and the help for as long as it exists,
 * and runs the event loop until the window closes or something else ends the program.
 */
#include "app/station_run.h"

#include <QApplication>

#include "core/station/station.h"
#include "ui/main_window.h"
#include "ui/qt_services.h"

namespace darvent {

int runStation(const StationRun& run)
{
    // A failed creation has already shown its error and waited for the operator.
    if (!run.station.create())
        return 1;

    MainWindow window(run.views ? run.views() : run.station.views());
    run.dialogs.setOwnerWindow(&window);
    run.help.setTarget([&window, &run] { window.showHelp(run.locator); });
    if (run.showBeside)
        run.showBeside();
    if (run.simulator)
        window.setSimulatorWindow(run.simulator());
    window.show();
    QObject::connect(&window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    int rc = 1;
    if (!(run.quitRequested && run.quitRequested()))
        rc = QApplication::exec();
    // The window is a local object, so the help and the dialogs must let go of it before this
    // function returns.
    run.help.setTarget({});
    run.dialogs.setOwnerWindow(nullptr);
    return rc;
}

} // namespace darvent

// The program's start-up when audio output cannot start: the error box waits for the
// operator, no main window appears and the program ends with a failure status without
// entering its event loop.
#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "app/station_run.h"
#include "support/fake_adapter_driver.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "support/station_fakes.h"
#include "ui/main_window.h"
#include "ui/qt_services.h"

using namespace darvent;

class StationStartupTest : public QObject {
    Q_OBJECT
private slots:
    void audioFailureShowsTheBoxUntilConfirmedThenTheProgramEnds()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        QtDialogs dialogs;
        fakes.dialogsInUse = &dialogs;
        fakes.player.failure = "Ошибка инициализации звука";
        FakeAdapterDriver driver;
        driver.adapters = {{"KC adapter"}};
        FakeSerialPorts ports;
        Station station(fakes.environment(scheduler, driver, ports));
        DeferredHelp help;

        // The operator reads the box, then confirms it; until then runStation has not returned.
        QString shownText;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        bool returned = false;
        bool boxWasModalWhileWaiting = false;
        QTimer confirm;
        confirm.setInterval(20);
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shownText = box->text();
            shownIcon = box->icon();
            boxWasModalWhileWaiting = !returned;
            confirm.stop();
            box->button(QMessageBox::Ok)->click();
        });
        confirm.start();
        // Were the event loop ever entered, only this would end it (and fail the test).
        bool loopEntered = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            loopEntered = true;
            QCoreApplication::quit();
        });
        guard.start(3000);

        const int rc = runStation(StationRun{
            station, dialogs, help, HelpLocator(HelpLocations{"/nonexistent", "", ""}), [] { return false; }, {}});
        returned = true;
        QCOMPARE(rc, 1);
        QVERIFY(boxWasModalWhileWaiting);
        QCOMPARE(shownText, QString("Ошибка инициализации звука"));
        QCOMPARE(shownIcon, QMessageBox::Critical);
        QVERIFY(!loopEntered);
        // No main window was made and the controller adapter was never opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QMainWindow*>(w));
        QVERIFY(driver.opened.empty());
    }

    void workingAudioRunsTheWindowUntilItCloses()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        QtDialogs dialogs;
        fakes.dialogsInUse = &dialogs;
        FakeAdapterDriver driver;
        FakeSerialPorts ports;
        Station station(fakes.environment(scheduler, driver, ports));
        DeferredHelp help;
        bool besideShown = false;
        // Close the window once it runs, and answer the save question "No" (a timer does not
        // fire again while its own handler waits in the question's loop: two timers).
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::No);
        });
        answer.start();
        QTimer closeWindow;
        closeWindow.setInterval(50);
        QObject::connect(&closeWindow, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<MainWindow*>(w); window && window->isVisible())
                    window->close();
        });
        closeWindow.start();
        const int rc = runStation(StationRun{station, dialogs, help, HelpLocator(HelpLocations{"/nonexistent", "", ""}),
                                             [] { return false; }, [&] { besideShown = true; }});
        QCOMPARE(rc, 0);
        QVERIFY(besideShown);
        QVERIFY(fakes.dialogs.shown.empty()); // the real dialogs were in use
        QCOMPARE(fakes.player.releases, 1);   // the close steps ran
    }
};

QTEST_MAIN(StationStartupTest)
#include "test_station_startup.moc"

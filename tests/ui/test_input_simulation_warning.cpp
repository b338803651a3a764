// The status strip's warning that simulated inputs replace the real ones: red, shown while
// the simulation panels are open and at no other time.
#include <QLabel>
#include <QTest>

#include <memory>

#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "ui/status_strip.h"

using namespace darvent;

class InputSimulationWarningTest : public QObject {
    Q_OBJECT
private slots:
    void redWarningShowsOnlyWhileTheSimulationPanelsAreOpen()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        FakeAdapterDriver driver;
        FakeSerialPorts ports;
        Station station(fakes.environment(scheduler, driver, ports));
        QVERIFY(station.create());
        StatusStrip strip(station.views().link, station.views().shell);
        strip.show();
        auto* warning = strip.findChild<QLabel*>("InputSimulationWarning");
        QVERIFY(warning);
        QVERIFY(!warning->isVisible());

        // Ctrl+F1 in the station, seen by the next receive poll.
        auto toggle = [&] {
            fakes.keys.press(Key::Control);
            fakes.keys.press(Key::F1);
            scheduler.advance(10);
            fakes.keys.release(Key::F1);
            fakes.keys.release(Key::Control);
            scheduler.advance(10);
        };
        toggle();
        QVERIFY(station.views().scenarios.simulation.simulationPanelsVisible.get());
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(), QString("Имитация входов: реальные входы не учитываются"));
        QCOMPARE(warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));

        // On a crowded, narrow strip the other captions give way; the warning stays whole.
        strip.resize(700, strip.height());
        QCoreApplication::processEvents();
        QVERIFY2(warning->width() >= warning->fontMetrics().horizontalAdvance(warning->text()),
                 qPrintable(QString::number(warning->width())));

        toggle();
        QVERIFY(!station.views().scenarios.simulation.simulationPanelsVisible.get());
        QVERIFY(!warning->isVisible());
    }
};

QTEST_MAIN(InputSimulationWarningTest)
#include "test_input_simulation_warning.moc"

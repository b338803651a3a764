// Demo mode in one process: the station on the simulated installation in real time, with
// the simulator window switching the installation and unplugging the adapters.
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>

#include "support/station_fakes.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "platform/null_serial_ports.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "ui/qt_scheduler.h"
#include "ui/sim/sim_window.h"

using namespace darvent;

class DemoModeTest : public QObject {
    Q_OBJECT
private slots:
    void stationRunsOnTheSimulatorAndReconnectsAfterUnplugging()
    {
        const auto start = std::chrono::steady_clock::now();
        ControllerModel model;
        SimAdapterDriver driver(model, [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        });
        QtScheduler scheduler;
        createStationTimers(scheduler);
        FakeClock clock;
        ScriptedDialogs dialogs;
        NoKeys keys;
        NullSerialPorts ports;
        CountingRearm rearm;
        CountingHelp help;
        Station station(StationEnvironment{scheduler, clock, dialogs, keys, driver, ports, rearm, help,
                                           [](const std::string&) { return false; }, [](int) {}, [] {}, "/station",
                                           "1.0.0.12", ","});
        driver.setDevicesChangedCallback([&station] { station.link().onDevicesChanged(); });
        QVERIFY(station.create());
        station.activate(1280);
        const LinkView& view = station.link().view();
        QCOMPARE(QString::fromStdString(view.label586.get().text), QString("Соединение с KC-5120 установлено."));
        QCOMPARE(QString::fromStdString(view.label938.get().text), QString("Соединение с RS-485 установлено."));

        // Status frames trickle in and are accepted; the heartbeat reaches the controller.
        QTRY_VERIFY_WITH_TIMEOUT(station.link().receiver().acceptedFrames() >= 3, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(model.heartbeatCount() >= 1, 5000);
        QCOMPARE(station.link().statusBlock()[0], std::uint8_t{1}); // ZB1 present: address echo

        SimWindow window(driver, model);
        auto* unplug = window.findChild<QPushButton*>("SimUnplug");
        QVERIFY(unplug);
        unplug->click();
        QCOMPARE(view.label586.get().color, colors::kYellow);
        QCOMPARE(QString::fromStdString(view.label586.get().text), QString("Соединение с KC-5120 не установлено!"));
        QVERIFY(!station.link().controllerOpen());

        const auto before = station.link().receiver().acceptedFrames();
        unplug->click();
        // 300 ms pause, the probe and the wait for the adapters, then both open again.
        QTRY_VERIFY_WITH_TIMEOUT(station.link().controllerOpen(), 3000);
        QCOMPARE(view.label586.get().color, colors::kWhite);
        QVERIFY(station.link().modbusOpen());
        QVERIFY(scheduler.timer(timers::Timer_txd_MB).enabled());
        QTRY_VERIFY_WITH_TIMEOUT(station.link().receiver().acceptedFrames() > before + 1, 5000);
    }
};

QTEST_MAIN(DemoModeTest)
#include "test_demo_mode.moc"

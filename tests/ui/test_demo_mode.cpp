// Demo mode in one process: the station on the simulated installation in virtual time, with
// the simulator window switching the installation and unplugging the adapters.
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include <memory>

#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "platform/null_serial_ports.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "support/sim_station.h"
#include "station_window_rig.h"
#include "support/station_fakes.h"
#include "ui/sim/sim_window.h"

using namespace darvent;

class DemoModeTest : public QObject {
    Q_OBJECT
private slots:
    void stationRunsOnTheSimulatorAndReconnectsAfterUnplugging()
    {
        // The simulated lines and the station's timers share one virtual clock.
        SimStation rig;
        ManualScheduler& scheduler = rig.scheduler;
        ControllerModel& model = rig.model;
        SimAdapterDriver& driver = rig.driver;
        Station& station = rig.station;
        driver.setDevicesChangedCallback([&station] { station.devicesChanged(); });
        QVERIFY(station.create());
        station.activate(1280);
        const LinkView& view = station.link().view();
        QCOMPARE(QString::fromStdString(view.controllerLinkText.get().text),
                 QString("Соединение с KC-5120 установлено."));
        QCOMPARE(QString::fromStdString(view.modbusLinkText.get().text), QString("Соединение с RS-485 установлено."));

        // Status frames trickle in and are accepted; the heartbeat reaches the controller.
        const auto runUntil = [&scheduler](const std::function<bool()>& done, std::int64_t limitMs) {
            for (std::int64_t t = 0; t < limitMs && !done(); t += 10)
                scheduler.advance(10);
            return done();
        };
        QVERIFY(runUntil([&] { return station.link().receiver().acceptedFrames() >= 3; }, 5000));
        QVERIFY(runUntil([&] { return model.heartbeatCount() >= 1; }, 5000));
        QCOMPARE(station.link().statusBlock()[0], std::uint8_t{1}); // ZB1 present: address echo

        SimWindow window(driver, model);
        auto* unplug = window.findChild<QPushButton*>("SimUnplug");
        QVERIFY(unplug);
        unplug->click();
        QCOMPARE(view.controllerLinkText.get().color, colors::kYellow);
        QCOMPARE(QString::fromStdString(view.controllerLinkText.get().text),
                 QString("Соединение с KC-5120 не установлено!"));
        QVERIFY(!station.link().controllerOpen());

        const auto before = station.link().receiver().acceptedFrames();
        const std::int64_t plugged = scheduler.now();
        unplug->click();
        // 300 ms pause, the probe and the wait for the adapters, then both open again.
        QVERIFY(runUntil([&] { return station.link().controllerOpen(); }, 3000));
        QVERIFY(scheduler.now() - plugged >= 300);
        QCOMPARE(view.controllerLinkText.get().color, colors::kWhite);
        QVERIFY(station.link().modbusOpen());
        QVERIFY(scheduler.timer(StationTimer::ModbusRequest).enabled());
        QVERIFY(runUntil([&] { return station.link().receiver().acceptedFrames() > before + 1; }, 5000));
    }

    // The simulator window switches the demo's ModBus device: relays, silence, exceptions.
    void simulatorWindowSwitchesTheModbusDevice()
    {
        ControllerModel model;
        ModbusDeviceModel device;
        SimAdapterDriver driver(model, [] { return std::int64_t{0}; });
        SimWindow window(driver, model, nullptr, &device);
        auto* relay3 = window.findChild<QPushButton*>("SimMbRelay3");
        auto* silent = window.findChild<QPushButton*>("SimMbSilent");
        auto* exception = window.findChild<QPushButton*>("SimMbException");
        QVERIFY(relay3 && silent && exception);
        relay3->click();
        QVERIFY(device.coil(3));
        QVERIFY(!device.coil(2) && !device.coil(4));
        relay3->click();
        QVERIFY(!device.coil(3));
        silent->click();
        QVERIFY(device.silent());
        exception->click();
        QCOMPARE(int(device.forcedException()), 2);
        exception->click();
        QCOMPARE(int(device.forcedException()), 0);
        // Without a device there is no ModBus box.
        SimWindow plain(driver, model);
        QVERIFY(!plain.findChild<QWidget*>("SimMbBox"));
    }

    // Closed, the simulator comes back with F12 on the station's window; without one (not a
    // demo) the key does nothing.
    void theSimulatorComesBackWithF12()
    {
        test::StationWindowRig rig;
        MainWindow& window = *rig.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.findChild<QShortcut*>("SimulatorShortcut"));
        ControllerModel model;
        SimAdapterDriver driver(model, [] { return std::int64_t{0}; });
        SimWindow sim(driver, model);
        sim.show();
        window.setSimulatorWindow(&sim);
        sim.close();
        QVERIFY(!sim.isVisible());
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, MainWindow::kSimulatorKey);
        QVERIFY(sim.isVisible());
        // Pressed again while it is open, it stays open.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, MainWindow::kSimulatorKey);
        QVERIFY(sim.isVisible());
        QCOMPARE(window.findChildren<QShortcut*>("SimulatorShortcut").size(), 1);
    }
};

QTEST_MAIN(DemoModeTest)
#include "test_demo_mode.moc"

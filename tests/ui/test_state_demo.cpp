// The overview, the zone console and the block status window on the simulated
// installation in virtual time, as the demo mode shows them. With DARVENT_SHOTS_DIR set,
// pictures of "Контроль", "Управление" and the block status window are saved there.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "platform/null_serial_ports.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "support/sim_station.h"
#include "support/station_fakes.h"
#include "ui/block_status/block_status_window.h"
#include "ui/console/block_strip.h"
#include "ui/control/device_panel.h"
#include "ui/main_window.h"
#include "ui/sim/demo_installation.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// Without the environment variable this returns before touching the disk, so an ordinary run
// leaves no files. With it, the directory is made if needed and the widget draws itself into the
// picture, so other windows on the screen cannot get in.
void saveShot(QWidget* widget, const char* name)
{
    const QString dir = qEnvironmentVariable("DARVENT_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(QDir(dir).filePath(name));
}

} // namespace

// One slot on purpose long: each stage uses the state the last one left. The zones pressed in the
// strip of block 2 are the ones its status window must show at the end.
class StateDemoTest : public QObject {
    Q_OBJECT
private slots:
    void overviewZonesAndBlockWindowOnTheSimulatedInstallation()
    {
        SimStation rig;
        ManualScheduler& scheduler = rig.scheduler;
        ControllerModel& model = rig.model;
        Station& station = rig.station;
        QVERIFY(station.create());
        prepareDemoInstallation(model, station.views().state.controls);
        MainWindow window(station.views());
        window.resize(1400, 860);
        window.show();
        QApplication::processEvents();
        // Showing the window may already have activated the station, depending on whether the
        // platform delivers the activation. The check keeps it from being activated twice; 1400 is
        // the width given to the window above.
        if (!station.firstActivationDone())
            station.activate(1400);
        // Steps virtual time by 10 ms and tests the condition before each step, so a limit of 5000
        // means at most 500 steps and no real waiting. The last call to done() also counts a
        // condition met by the final step.
        const auto runUntil = [&scheduler](const std::function<bool()>& done, std::int64_t limitMs) {
            for (std::int64_t t = 0; t < limitMs && !done(); t += 10)
                scheduler.advance(10);
            return done();
        };
        const auto panel = [&window](int n) { return window.findChild<DevicePanelWidget*>(QString("Panel%1").arg(n)); };

        // Present blocks green, the block with the battery fault red, unmonitored ones grey.
        QVERIFY(runUntil([&] { return panel(1)->color() == QColor(0, 128, 0); }, 5000));
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(panel(n)->color(), n == kDemoFaultyBlock ? QColor(255, 0, 0) : QColor(0, 128, 0));
        for (int n = 9; n <= 64; ++n)
            QCOMPARE(panel(n)->color(), QColor(128, 128, 128));
        QCOMPARE(panel(144)->color(), QColor(0, 128, 0));
        QCOMPARE(panel(146)->color(), QColor(128, 128, 128));
        QVERIFY(!window.findChild<QLabel*>("MessageErrorZB")->isHidden());
        saveShot(&window, "f7-state-kontrol.png");

        // Zone buttons light the block's zones in the simulated installation.
        auto* pages = window.findChild<QTabWidget*>("PageControl1");
        pages->setCurrentIndex(1);
        // Zone k is bit k - 1 of the zone byte: zones 1, 3 and 8 give 0x01 + 0x04 + 0x80 = 0x85,
        // the value awaited below.
        for (int k : {1, 3, 8}) {
            auto* button = window.findChild<PanelButton*>(BlockStrip::buttonName(2, k));
            QTest::mousePress(button, Qt::LeftButton);
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        QVERIFY(runUntil([&] { return model.block(2).zoneState == 0x85; }, 5000));
        // Pressed and not released: the press alone switches zone 2 (0x02), and the picture shows
        // the button held down.
        QTest::mousePress(window.findChild<PanelButton*>(BlockStrip::buttonName(4, 2)), Qt::LeftButton);
        saveShot(&window, "f7-state-upravlenie.png");
        QVERIFY(runUntil([&] { return model.block(4).zoneState == 0x02; }, 5000));
        pages->setCurrentIndex(0);

        // ... and in the block status window, once the controller reports them back.
        QVERIFY(runUntil([&] { return station.link().statusBlock()[5 + 3] == 0x85; }, 5000));
        BlockStatusWindow* form2 = window.blockStatusWindow();
        bool checked = false;
        // Queued before the double click because that click opens the modal window and returns
        // only when it closes. The lambda runs inside the window's own event loop, and its close()
        // lets the test go on.
        QTimer::singleShot(0, [&] {
            scheduler.advance(100);
            for (int k = 1; k <= 8; ++k) {
                const QColor lamp = form2->findChild<Lamp*>(QString("Shape%1").arg(k))->color();
                QCOMPARE(lamp != QColor(128, 128, 128), k == 1 || k == 3 || k == 8);
            }
            QCOMPARE(form2->findChild<Lamp*>("Shape11")->color(), QColor(0, 255, 0));
            QTest::mouseClick(form2->findChild<QPushButton*>("Bt_status"), Qt::LeftButton);
            QApplication::processEvents();
            saveShot(form2, "f7-state-block-window.png");
            checked = true;
            form2->close();
        });
        QTest::mouseDClick(panel(2), Qt::LeftButton);
        // Set as the lambda's checks end, so the test cannot pass if they were never run.
        QVERIFY(checked);
    }
};

QTEST_MAIN(StateDemoTest)
#include "test_state_demo.moc"

// The block status window's DISPLAY: the code drawn large and lime on its grey field, as the
// window is seen (grabbed offscreen), not small and white like the window's other labels.
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <memory>

#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "ui/block_status/block_status_window.h"
#include "ui/main_window.h"

using namespace darvent;

namespace {

bool isLime(QRgb rgb) { return qGreen(rgb) >= 200 && qRed(rgb) <= 80 && qBlue(rgb) <= 80; }

} // namespace

class BlockStatusDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void displayCodeIsLargeAndLime()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        FakeAdapterDriver driver;
        FakeSerialPorts ports;
        Station station(fakes.environment(scheduler, driver, ports));
        station.create();
        auto window = std::make_unique<MainWindow>(station.views());
        BlockStatusWindow* form2 = window->blockStatusWindow();
        form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(form2));
        auto* display = form2->findChild<QLabel*>("Panel70");
        QCOMPARE(display->text(), QString("F0"));

        const QImage seen = form2->grab().toImage();
        const QRect field(display->mapTo(form2, QPoint(0, 0)), display->size());
        QRect lime;
        for (int y = field.top(); y <= field.bottom(); ++y)
            for (int x = field.left(); x <= field.right(); ++x)
                if (isLime(seen.pixel(x, y)))
                    lime |= QRect(x, y, 1, 1);
        QVERIFY2(!lime.isEmpty(), "no lime in the display");

        // "F0" in the display's face at 30 points: its ink is as tall as the digits of that face.
        QFont code = display->font();
        QCOMPARE(QFontInfo(code).pointSize(), 30);
        const int digits = QFontMetrics(code).tightBoundingRect("F0").height();
        QVERIFY2(std::abs(lime.height() - digits) <= 3,
                 qPrintable(QString("lime ink %1 px tall, digits of 30 pt %2 px").arg(lime.height()).arg(digits)));
        QVERIFY(lime.height() >= 30);
        form2->close();
        window.reset();
    }
};

QTEST_MAIN(BlockStatusDisplayTest)
#include "test_block_status_display.moc"

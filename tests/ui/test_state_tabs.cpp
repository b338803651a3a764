// The tabs "Контроль" and "Управление" and the block status window: named controls, zone
// buttons reaching the command image, the double click opening the window once, names
// shown as plain text, the legend without its pictures, the transparency slider.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

#include "support/fake_adapter_driver.h"
#include "core/protocol/frames.h"
#include "core/timing/timer_table.h"
#include "support/station_fakes.h"
#include "ui/block_status/block_status_window.h"
#include "ui/console/block_strip.h"
#include "ui/control/device_panel.h"
#include "ui/main_window.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// A station on fakes in virtual time with its main window; the controller adapter is open.
struct Rig {
    // The order matters: the timers exist before the station is built on the scheduler, the
    // adapter is listed before create() looks for it, and the window comes last because it is
    // built from the station's views.
    Rig()
    {
        scheduler.createStationTimers();
        driver.adapters = {{"KC adapter"}};
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        station->create();
        window = std::make_unique<MainWindow>(station->views());
    }
    // The window works on the station's views, so it must go first. The reverse order of the
    // members gives the same; the explicit reset keeps it so if they are ever moved.
    ~Rig() { window.reset(); }

    // A status frame with this block arrives and the exchange tick draws it.
    void deliver(const StatusBlock& block)
    {
        const auto frame = makeStatusFrame(block);
        // The frame is queued on the line the station took for its controller, so create() must
        // have run. The 10 ms let it arrive, and firing the timer by hand runs the tick without
        // waiting for its period.
        driver.queue(driver.idOf(station->link().adapters().controllerLine()), frame);
        scheduler.advance(10);
        scheduler.fireNow(StationTimer::ExchangeAndRedraw);
    }

    // Searches all levels below the main window by object name and type, and gives null when
    // either does not match. Tests that use the result at once rely on everyNamedControlExists()
    // for the names.
    template <class T>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }

    // The station is built on the scheduler, fakes, driver and ports, so these are declared before
    // it and outlive it.
    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    std::unique_ptr<Station> station;
    std::unique_ptr<MainWindow> window;
};

// Fills one record of an otherwise zero status block. Blocks count from 1 and take five bytes
// each, so block 7 starts at byte 30: number, flags, display, zones. The fifth byte, for the line
// checker, stays 0. Passing n = 0 would wrap the offset round, so n must be at least 1.
StatusBlock blockWith(int n, std::uint8_t flags, std::uint8_t display, std::uint8_t zones)
{
    StatusBlock block{};
    const std::size_t at = 5 * static_cast<std::size_t>(n - 1);
    block[at] = static_cast<std::uint8_t>(n);
    block[at + 1] = flags;
    block[at + 2] = display;
    block[at + 3] = zones;
    return block;
}

} // namespace

// Each slot builds its own Rig, so no command image, name or check box state passes from one test
// to the next.
class StateTabsTest : public QObject {
    Q_OBJECT
private slots:
    void everyNamedControlExists()
    {
        Rig rig;
        for (int n = 1; n <= 64; ++n) {
            auto* panel = rig.find<DevicePanelWidget>(QString("Panel%1").arg(n));
            QVERIFY(panel);
            QCOMPARE(panel->device(), blockDevice(n));
            QCOMPARE(rig.find<QCheckBox>(QString("CheckBox%1").arg(n)), panel->checkBox());
            QVERIFY(rig.find<QWidget>(QString("BlockStrip%1").arg(n)));
            for (int k = 1; k <= 8; ++k) {
                QVERIFY(rig.find<PanelButton>(BlockStrip::buttonName(n, k)));
                QVERIFY(rig.find<Lamp>(BlockStrip::lampName(n, k)));
            }
        }
        // The consoles continue the numbering of the blocks with two different offsets: console 1
        // has Panel144 but CheckBox65, console 9 has Panel152 and CheckBox73. They stand in one
        // column 70 pixels apart, so console 3 is at y = 21 + 140 = 161.
        for (int m = 1; m <= 9; ++m) {
            auto* panel = rig.find<DevicePanelWidget>(QString("Panel%1").arg(143 + m));
            QVERIFY(panel);
            QCOMPARE(panel->device(), consoleDevice(m));
            QCOMPARE(panel->text(), QString("VL/DK%1").arg(m));
            QCOMPARE(panel->geometry(), QRect(80, 21 + 70 * (m - 1), 110, 40));
            QCOMPARE(rig.find<QCheckBox>(QString("CheckBox%1").arg(64 + m)), panel->checkBox());
        }
        QCOMPARE(rig.find<DevicePanelWidget>("Panel10")->geometry(), QRect(334 + 115, 100, 110, 40));
        QVERIFY(rig.find<QLineEdit>("NameDevice"));
        QVERIFY(!rig.find<QLineEdit>("NameDevice")->isVisible());
        auto* scroll = rig.find<QScrollArea>("ScrollBox1");
        QVERIFY(scroll);
        QCOMPARE(scroll->size(), QSize(970, 625));
        for (const char* name : {"Panel87", "Panel69"})
            QVERIFY2(rig.find<PanelButton>(name), name);
        for (const char* name : {"Shape9", "Shape514"})
            QVERIFY2(rig.find<Lamp>(name), name);
        QCOMPARE(rig.find<PanelButton>("Panel69")->face(), QColor(224, 5, 0));

        BlockStatusWindow* form2 = rig.window->blockStatusWindow();
        QVERIFY(form2);
        QCOMPARE(form2->objectName(), QString("Form2"));
        QVERIFY(form2->isModal());
        for (const char* name : {"Shape11", "Shape10", "Shape1", "Shape8", "Shape9", "Shape12", "Shape19"})
            QVERIFY2(form2->findChild<Lamp*>(name), name);
        QVERIFY(form2->findChild<QPushButton*>("Bt_status"));
        QCOMPARE(form2->findChild<QLabel*>("Panel70")->text(), QString("F0"));
        QVERIFY(form2->findChild<QTextEdit*>("RichEdit1"));
    }

    void zoneButtonsAllAndBroadcastChangeTheCommandImage()
    {
        Rig rig;
        const CommandImage& image = rig.station->link().image();
        auto* button = rig.find<PanelButton>(BlockStrip::buttonName(5, 3));
        QTest::mousePress(button, Qt::LeftButton);
        // Zone 3 is bit 2, hence 0x04. No status frame has been delivered, so the red lamp below
        // follows the command and not an answer from the block.
        QCOMPARE(image.value(5), 0x04);
        QCOMPARE(rig.find<Lamp>(BlockStrip::lampName(5, 3))->color(), QColor(255, 0, 0));
        QCOMPARE(button->face(), QColor(63, 63, 63));
        QTest::mouseRelease(button, Qt::LeftButton);
        // The face goes back to black on the scheduler's time, not at the release itself, so
        // virtual time has to move before the check.
        rig.scheduler.advance(100);
        QCOMPARE(button->face(), QColor(0, 0, 0));
        // Any mouse button toggles.
        QTest::mousePress(button, Qt::RightButton);
        QCOMPARE(image.value(5), 0x00);

        QTest::mousePress(rig.find<PanelButton>("Panel87"), Qt::LeftButton);
        // The button sets cell 95 of the image rather than the zones of each block. Its effect on
        // a block is therefore checked in sent(), where block 64 reads 0xFF although none of its
        // zone buttons was pressed.
        QCOMPARE(image.value(95), 1);
        QCOMPARE(image.sent(64), 0xFF);
        QCOMPARE(rig.find<Lamp>("Shape9")->color(), QColor(255, 0, 0));

        auto* address = rig.window->findChild<QWidget*>("SetAddressKC5120");
        QVERIFY(address);
        // Checked before the press as well, so that the disabled state below can only come from
        // the broadcast button.
        QVERIFY(address->isEnabled());
        QTest::mousePress(rig.find<PanelButton>("Panel69"), Qt::LeftButton);
        QCOMPARE(image.value(101), 1);
        QVERIFY(!address->isEnabled());
    }

    void overviewShowsTheStatusBlock()
    {
        Rig rig;
        // Blocks 4 and 5 are put under monitoring by their check boxes. Block 6 is left out and
        // has to stay grey.
        rig.find<QCheckBox>("CheckBox4")->setChecked(true);
        rig.find<QCheckBox>("CheckBox5")->setChecked(true);
        StatusBlock block = blockWith(4, 0x01, 0, 0);
        // A second record in the same status block: block 5 starts at byte 5 * 4 = 20, right after
        // the one blockWith() filled for block 4.
        block[5 * 4] = 5;
        block[5 * 4 + 1] = 0x12; // ZB5: battery
        rig.deliver(block);
        QCOMPARE(rig.find<DevicePanelWidget>("Panel4")->color(), QColor(0, 128, 0));
        QCOMPARE(rig.find<DevicePanelWidget>("Panel5")->color(), QColor(255, 0, 0));
        QCOMPARE(rig.find<DevicePanelWidget>("Panel6")->color(), QColor(128, 128, 128));
        auto* fault = rig.find<QLabel>("MessageErrorZB");
        QCOMPARE(fault->text(), QString("Неисправность в системе ZB!"));
        // The main window is not shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(!fault->isHidden());
    }

    void doubleClickOpensTheWindowOnceForThatBlock()
    {
        Rig rig;
        // Zones 0x05 is 0x01 + 0x04, zones 1 and 3: below, Shape3 must be red and Shape2 grey.
        StatusBlock block = blockWith(7, 0x13, 0x27, 0x05);
        rig.deliver(block);
        BlockStatusWindow* form2 = rig.window->blockStatusWindow();
        bool checked = false;
        // The double click at the end of the test blocks while the modal window is open, so the
        // checks are queued first and run from within its event loop.
        QTimer::singleShot(0, [&] {
            QVERIFY(form2->isVisible());
            QCOMPARE(form2->windowTitle(), QString("Блок ZB7, группа - 3"));
            QVERIFY(rig.scheduler.timer(StationTimer::BlockStatusRefresh).enabled());
            // A second double click while it is open does nothing.
            QTest::mouseDClick(rig.find<DevicePanelWidget>("Panel3"), Qt::LeftButton);
            QCOMPARE(form2->windowTitle(), QString("Блок ZB7, группа - 3"));
            rig.scheduler.advance(100);
            QCOMPARE(form2->findChild<QLabel*>("Panel70")->text(), QString("C7"));
            QCOMPARE(form2->findChild<Lamp*>("Shape10")->color(), QColor(255, 0, 0));
            QCOMPARE(form2->findChild<Lamp*>("Shape3")->color(), QColor(255, 0, 0));
            QCOMPARE(form2->findChild<Lamp*>("Shape2")->color(), QColor(128, 128, 128));
            // The line checker lamps Shape19 ... Shape12 show lines 1 ... 8: one broken line
            // at a time lights its own lamp only.
            for (int broken = 1; broken <= 8; ++broken) {
                // Byte 5 * 6 + 4 = 34 is the fifth of block 7's record, one bit for each line.
                // With broken = 3 it holds 0x04, and only Shape17 (20 - 3) may be red.
                block[5 * 6 + 4] = static_cast<std::uint8_t>(1u << (broken - 1));
                rig.deliver(block);
                // A delivered frame reaches the lamps at the window's next refresh, so each round
                // needs this time before it looks at them.
                rig.scheduler.advance(100);
                for (int line = 1; line <= 8; ++line) {
                    auto* lamp = form2->findChild<Lamp*>(QString("Shape%1").arg(20 - line));
                    QVERIFY(lamp);
                    QCOMPARE(lamp->color(), line == broken ? QColor(255, 0, 0) : QColor(0, 255, 0));
                }
            }
            checked = true;
            form2->close();
        });
        QTest::mouseDClick(rig.find<DevicePanelWidget>("Panel7"), Qt::LeftButton);
        QVERIFY(checked);
        QVERIFY(!form2->isVisible());
        // The refresh timer was running while the window was open and has to stop with it. That
        // makes it a sign of an open window, used again below for the console.
        QVERIFY(!rig.scheduler.timer(StationTimer::BlockStatusRefresh).enabled());
        // Consoles open nothing.
        QTest::mouseDClick(rig.find<DevicePanelWidget>("Panel144"), Qt::LeftButton);
        QVERIFY(!rig.scheduler.timer(StationTimer::BlockStatusRefresh).enabled());
    }

    void legendTogglesEvenWithoutItsPictures()
    {
        Rig rig;
        BlockStatusWindow* form2 = rig.window->blockStatusWindow();
        auto* legend = form2->findChild<QTextEdit*>("RichEdit1");
        auto* button = form2->findChild<QPushButton*>("Bt_status");
        // The block window is not open here, so the legend's own hidden flag is tested, not its
        // visibility on the screen.
        QVERIFY(legend->isHidden());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!legend->isHidden());
        QVERIFY(legend->toPlainText().startsWith("0 - Блок снят с контроля"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(legend->isHidden());
    }

    void renameShowsTheNameAsPlainText()
    {
        Rig rig;
        auto* panel = rig.find<DevicePanelWidget>("Panel12");
        rig.window->show();
        // At the design scale: a window of 1280 x 800 draws the overview as designed.
        QApplication::processEvents();
        // A maximized window would not keep the size asked for, so that state is dropped before
        // the resize. The events are processed on both sides so that the layout is settled before
        // positions are compared.
        rig.window->setWindowState(Qt::WindowNoState);
        rig.window->resize(1280, 800);
        QApplication::processEvents();
        // A move at the same point comes before the press, as with a real mouse. The place
        // expected for the editor contains this point: x = 334 + 345 + 10 = 689, y = 80 + 5 = 85.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 5), panel->mapToGlobal(QPointF(10, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QTest::mousePress(panel, Qt::RightButton, {}, QPoint(10, 5));
        auto* editor = rig.find<QLineEdit>("NameDevice");
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->text(), QString("ZB12"));
        QCOMPARE(editor->pos(), QPoint(334 + 115 * 3 + 10, 80 + 5));
        // The editor opens with the present name; without clearing it the typed text would be
        // added to "ZB12".
        editor->clear();
        QTest::keyClicks(editor, "<b>x</b>");
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(panel->text(), QString("<b>x</b>"));
        // text() returns the same string however the label draws it, so the format is checked too.
        // Under Qt's automatic format the tags would be taken as markup and a bold x shown.
        QCOMPARE(panel->textFormat(), Qt::PlainText);
        QCOMPARE(rig.find<DevicePanelWidget>("Panel11")->text(), QString("ZB11"));
    }

    void transparencySliderSetsOpacityAndLabel()
    {
        Rig rig;
        auto* slider = rig.find<QSlider>("Transparent_form2");
        QVERIFY(slider);
        slider->setValue(50);
        // The slider counts in 255ths: 50 of 255 is 19.6 %, and the caption cuts the fraction off
        // instead of rounding. The opacity is what remains, 255 - 50 = 205; it is a floating-point
        // value, so it is rounded before the comparison.
        QCOMPARE(rig.find<QLabel>("Label641")->text(), QString("Прозрачность окна состояния блока ZB = 19 %"));
        QCOMPARE(qRound(rig.window->blockStatusWindow()->windowOpacity() * 255), 205);
    }
};

QTEST_MAIN(StateTabsTest)
#include "test_state_tabs.moc"

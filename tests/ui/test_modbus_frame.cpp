// The frame "Статус управления ModBus": named controls, the address field's key filter and
// focus rule reach the settings model, the operator's rate goes to the line at once.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

#include "core/modbus/modbus_line.h"
#include "core/modbus/modbus_settings.h"
#include "ui/settings/modbus_frame.h"

using namespace darvent;

namespace {
// Records the rate indices sent to the line, so the tests can follow a change from the frame
// through the settings to the port without hardware. Each test puts a real frame over real
// settings on this line. Keys and signals enter at the widgets, loaded values enter at the
// settings, and the checks read the opposite end.
class RecordingLine final : public ModbusLine {
public:
    std::vector<int> applied;
    bool isOpen() const override { return true; }
    // Zero bytes is returned as a success, so the line looks idle rather than failed.
    LineResult<std::size_t> readWaiting(std::span<std::uint8_t>) override { return std::size_t{0}; }
    LineResult<std::size_t> write(std::span<const std::uint8_t> bytes) override { return bytes.size(); }
    // Repeats are kept in order, so comparing the whole vector also catches an extra call.
    void applyBaudIndex(int item) override { applied.push_back(item); }
};
} // namespace

class ModbusFrameTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAndCaptions()
    {
        RecordingLine line;
        ModbusSettings settings(line);
        ModbusFrame frame(settings, nullptr);
        QCOMPARE(frame.objectName(), QString("GroupModBus"));
        QCOMPARE(frame.title(), QString("Статус управления ModBus"));
        auto* baud = frame.findChild<QComboBox*>("SetBaudeRate");
        QVERIFY(baud);
        QCOMPARE(baud->count(), 8);
        // Nothing has been loaded yet, so this rate and the address below are the starting values
        // of the settings.
        QCOMPARE(baud->currentText(), QString("9600"));
        QCOMPARE(frame.findChild<QLineEdit*>("Edit_adr_ModBus")->text(), QString("02"));
        QStringList captions;
        for (auto* label : frame.findChildren<QLabel*>())
            captions << label->text();
        for (const char* text : {"-- Скорость обмена", "-- Адрес прибора", "Нет контроля четности", "1 стоп бит"})
            QVERIFY2(captions.contains(QString(text)), text);
    }

    void addressTypingAndLeaving()
    {
        RecordingLine line;
        ModbusSettings settings(line);
        QWidget window;
        auto* frame = new ModbusFrame(settings, &window);
        // A second field gives the focus somewhere to go, which the checks on leaving the address
        // need.
        auto* other = new QLineEdit(&window);
        other->move(0, 200);
        window.show();
        QApplication::setActiveWindow(&window); // focus moves only within the active window
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* address = frame->findChild<QLineEdit*>("Edit_adr_ModBus");
        address->setFocus();
        address->selectAll();
        // The letters are refused and 7 replaces the selected text, leaving "7".
        QTest::keyClicks(address, "x7a");
        QCOMPARE(address->text(), QString("7"));
        // The model follows while typing, before the field is left and its text padded.
        QCOMPARE(settings.addressText.get(), std::string("7"));
        QTest::keyClicks(address, "12"); // a second digit is taken, a third undone
        QCOMPARE(address->text(), QString("71"));
        other->setFocus();
        QTRY_VERIFY(!address->hasFocus());
        QCOMPARE(address->text(), QString("71"));
        address->setFocus();
        address->selectAll();
        QTest::keyClick(address, Qt::Key_Backspace);
        QCOMPARE(address->text(), QString("00")); // an emptied field shows "00" at once
        // "00" already fills both places, so without selecting it first the 5 would be a third
        // digit and be undone.
        address->selectAll();
        QTest::keyClicks(address, "5");
        QCOMPARE(address->text(), QString("5"));
        other->setFocus();
        // Leaving pads a single digit, so "5" becomes "05", and the address is still read as the
        // number 5.
        QTRY_COMPARE(address->text(), QString("05"));
        QCOMPARE(settings.deviceAddress(), 5);
    }

    void operatorAndLoadedRatesGoToTheLine()
    {
        RecordingLine line;
        ModbusSettings settings(line);
        ModbusFrame frame(settings, nullptr);
        auto* baud = frame.findChild<QComboBox*>("SetBaudeRate");
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so emitting it by
        // hand imitates the operator picking the last of the eight rates.
        emit baud->activated(7);
        QCOMPARE(line.applied, std::vector<int>{7});
        settings.loadBaudRate(3);
        // A load moves the combo box from code; if that were taken for an operator's choice, the
        // record would read 7, 3, 3.
        QCOMPARE(baud->currentIndex(), 3);
        // The loaded speed reaches the line once, not a second time through the combo box.
        QCOMPARE(line.applied, (std::vector<int>{7, 3}));
    }
};

QTEST_MAIN(ModbusFrameTest)
#include "test_modbus_frame.moc"

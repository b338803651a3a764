#include "ui/settings/modbus_frame.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "core/modbus/field_rules.h"
#include "core/modbus/modbus_settings.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

ModbusFrame::ModbusFrame(ModbusSettings& settings, QWidget* parent)
    : SettingsFrame("GroupModBus", modbus_texts::kFrame, parent), m_settings(settings)
{
    auto* baud = new QComboBox(this);
    baud->setObjectName("SetBaudeRate");
    for (const char* item : modbus_texts::kBaudItems)
        baud->addItem(item);
    // The rows start below the frame's title at every page scale.
    baud->setGeometry(8, 20, 90, 22);
    follow(baud, settings.baudRateItem, [baud](int item) {
        const QSignalBlocker quiet(baud);
        baud->setCurrentIndex(item);
    });
    // Only the operator's choice goes to the adapter; a loaded selection waits.
    connect(baud, &QComboBox::activated, this, [this](int item) { m_settings.selectBaudRate(item); });
    makeLabel("LabelBaud", modbus_texts::kBaudLabel, this)->setGeometry(104, 20, 150, 22);

    auto* address = new QLineEdit(this);
    address->setObjectName("Edit_adr_ModBus");
    address->setGeometry(8, 48, 40, 22);
    address->installEventFilter(this);
    follow(address, settings.addressText, [address](const std::string& text) {
        const QString shown = QString::fromStdString(text);
        if (address->text() != shown)
            address->setText(shown);
    });
    // The field shows what core kept: a change it undoes leaves its value as it was, so no
    // notification comes back and the field is set here.
    connect(address, &QLineEdit::textEdited, this, [this, address](const QString& text) {
        m_settings.changeAddress(text.toStdString());
        const QString kept = QString::fromStdString(m_settings.addressText.get());
        if (address->text() != kept)
            address->setText(kept);
    });
    makeLabel("LabelModBusAddress", modbus_texts::kAddressLabel, this)->setGeometry(54, 48, 130, 22);
    // The fixed framing in two rows of their own right of the address.
    makeLabel("LabelParity", modbus_texts::kNoParity, this)->setGeometry(200, 46, kColumnWidth - 208, 16);
    makeLabel("LabelStopBits", modbus_texts::kOneStopBit, this)->setGeometry(200, 62, kColumnWidth - 208, 16);
}

bool ModbusFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Characters other than digits and Backspace never reach the field; keys without a
        // character (arrows, Delete, Tab) keep their usual meaning.
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !field_rules::acceptsKey(text.at(0).unicode()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        m_settings.addressFocusLeft();
    }
    return SettingsFrame::eventFilter(watched, event);
}

} // namespace darvent

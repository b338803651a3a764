#include "ui/settings/modbus_frame.h"

#include <QComboBox>
#include <QLineEdit>

#include "ui/widgets.h"

namespace darvent {

ModbusFrame::ModbusFrame(QWidget* parent) : SettingsFrame("GroupModBus", "Статус управления ModBus", parent)
{
    auto* baud = new QComboBox(this);
    baud->setObjectName("SetBaudeRate");
    for (const char* item : {"4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"})
        baud->addItem(item);
    baud->setCurrentIndex(1);
    baud->setGeometry(8, 18, 90, 22);
    makeLabel("LabelBaud", "-- Скорость обмена", this)->setGeometry(104, 18, 130, 22);
    auto* address = new QLineEdit("02", this);
    address->setObjectName("Edit_adr_ModBus");
    address->setGeometry(8, 46, 40, 22);
    makeLabel("LabelModBusAddress", "-- Адрес прибора", this)->setGeometry(54, 46, 110, 22);
    makeLabel("LabelParity", "Нет контроля четности", this)->setGeometry(180, 46, 150, 16);
    makeLabel("LabelStopBits", "1 стоп бит", this)->setGeometry(180, 60, 150, 16);
}

} // namespace darvent

// The frame "Статус управления ModBus" (`GroupModBus`): line rate and device address of
// the ModBus line, with its fixed framing shown as text.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class ModbusFrame final : public SettingsFrame {
    Q_OBJECT
public:
    explicit ModbusFrame(QWidget* parent);
};

} // namespace darvent

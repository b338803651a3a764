// The frame "Статус управления ModBus" (`GroupModBus`): line rate and device address of
// the ModBus line, with its fixed framing shown as text.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class ModbusSettings;

class ModbusFrame final : public SettingsFrame {
    Q_OBJECT
public:
    ModbusFrame(ModbusSettings& settings, QWidget* parent);

protected:
    // The address field's key filter and its focus rule.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModbusSettings& m_settings;
};

} // namespace darvent

// The frame `GroupPrecision`: the system timer precision text.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

struct ShellView;

class PrecisionFrame final : public SettingsFrame {
    Q_OBJECT
public:
    PrecisionFrame(const ShellView& shell, QWidget* parent);
};

} // namespace darvent

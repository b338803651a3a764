// The frame `GroupTransparency`: transparency of the block status window.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class TransparencyFrame final : public SettingsFrame {
    Q_OBJECT
public:
    explicit TransparencyFrame(QWidget* parent);
};

} // namespace darvent

// The frame `GroupTransparency`: transparency of the block status window.
#pragma once

#include "core/state/state_controls.h"
#include "ui/settings/settings_frame.h"

namespace darvent {

class TransparencyFrame final : public SettingsFrame {
    Q_OBJECT
public:
    TransparencyFrame(const BlockStatusView& view, StateControls& controls, QWidget* parent);
};

} // namespace darvent

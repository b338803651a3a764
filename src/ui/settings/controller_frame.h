// The frame "Статус управления KC-5120" (`GroupKC5120`): the control reset button with its
// two lamps and the traffic lamps of the controller link.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class LinkControls;
struct LinkView;

class ControllerFrame final : public SettingsFrame {
    Q_OBJECT
public:
    ControllerFrame(const LinkView& link, LinkControls& controls, QWidget* parent);
};

} // namespace darvent

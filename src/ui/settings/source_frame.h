// The settings tab's top frame (`GroupTop`): the scenario activation block, the controller
// address and the priority of the scenario sources.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class LinkControls;
struct LinkView;

class SourceFrame final : public SettingsFrame {
    Q_OBJECT
public:
    SourceFrame(const LinkView& link, LinkControls& controls, QWidget* parent);
};

} // namespace darvent

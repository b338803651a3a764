// The settings tab's top frame (`GroupTop`): the scenario activation block, the controller
// address and the priority of the scenario sources.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class LinkControls;
class ScenarioOperations;
struct LinkView;
struct ScenarioView;

class SourceFrame final : public SettingsFrame {
    Q_OBJECT
public:
    // Without the scenario view and operations (a test of the link's part) the two
    // scenario selections draw their initial state only.
    SourceFrame(const LinkView& link, LinkControls& controls, QWidget* parent, const ScenarioView* scenarios = nullptr,
                ScenarioOperations* operations = nullptr);
};

} // namespace darvent

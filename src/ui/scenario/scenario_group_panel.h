// One group panel of a scenario tab: the input lamp, the group-enabled box, the group label
// (ModBus: the relay number edit) and four step rows, built from the control description.
#pragma once

#include <QFrame>

#include "core/scenario/scenario_source.h"

namespace darvent {

class ScenarioOperations;
class ScenarioTables;

class ScenarioGroupPanel final : public QFrame {
    Q_OBJECT
public:
    ScenarioGroupPanel(Source source, int group, ScenarioTables& tables, ScenarioOperations& operations,
                       QWidget* parent);
};

} // namespace darvent

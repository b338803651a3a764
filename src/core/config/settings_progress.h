// The progress of a settings load or save as the status strip shows it.
#pragma once

#include <string>

#include "core/common/property.h"

namespace darvent {

// The progress gauge (0 ... 100) and its caption on the bottom strip; shown only while a
// load or save runs, and left where a failure stopped them.
struct SettingsProgress {
    Property<int> percent{0};
    Property<std::string> caption;
    Property<bool> visible{false};
};

} // namespace darvent

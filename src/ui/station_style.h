// The station's style sheet (dark panels, white text), kept in the Qt resource
// ":/darvent/station.qss" built from src/ui/resources/.
#pragma once

#include <QString>

namespace darvent {

QString stationStyleSheet();

} // namespace darvent

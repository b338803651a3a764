// The tab "Настройка" (`TabSheet4`): the command row, the column of framed groups on the
// left, the journal view on the right and the name of the current settings file. Each
// frame is a class of its own; this page only places them.
#pragma once

#include <QScrollArea>

#include "core/station/station_views.h"

namespace darvent {

class SettingsTab final : public QScrollArea {
    Q_OBJECT
public:
    SettingsTab(const StationViews& views, QWidget* parent = nullptr);
};

} // namespace darvent

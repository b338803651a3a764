#include "ui/station_style.h"

#include <QFile>

// The resource lives in a static library: it must be registered by name before use.
static void initStationResources() { Q_INIT_RESOURCE(station); }

namespace darvent {

QString stationStyleSheet()
{
    initStationResources();
    QFile file(QStringLiteral(":/darvent/station.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace darvent

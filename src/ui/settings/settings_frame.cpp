/*
 * Gives a settings frame its object name and title, and lays out the shared track bar row at fixed
 * positions within the column width.
 */
#include "ui/settings/settings_frame.h"

#include <QSlider>

#include "ui/widgets.h"

namespace darvent {

SettingsFrame::SettingsFrame(const QString& name, const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setObjectName(name);
}

QSlider* addTrackRow(QGroupBox* frame, const TrackRow& row)
{
    const int width = SettingsFrame::kColumnWidth;
    makeLabel(row.labelName, row.label, frame)->setGeometry(8, 8, width - 16, 18);
    auto* track = new QSlider(Qt::Horizontal, frame);
    track->setObjectName(row.trackName);
    // The range comes before the value because setValue clamps to the range in force at that
    // moment.
    track->setRange(row.min, row.max);
    track->setValue(row.value);
    // In a column of 380 the bar spans 36 to 336, between "min" at 8 to 36 and "max" at 340 to
    // 372.
    track->setGeometry(36, 28, width - 80, 20);
    makeLabel(QString(row.trackName) + "_min", "min", frame)->setGeometry(8, 28, 28, 18);
    makeLabel(QString(row.trackName) + "_max", "max", frame)->setGeometry(width - 40, 28, 32, 18);
    return track;
}

} // namespace darvent

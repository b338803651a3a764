// Pieces shared by the frames of the settings tab: the framed group itself and the
// labelled track bar row ("min" ... "max") several frames carry.
#pragma once

#include <QGroupBox>

class QSlider;

namespace darvent {

// A framed group of the settings tab; the tab places it.
class SettingsFrame : public QGroupBox {
    Q_OBJECT
public:
    SettingsFrame(const QString& name, const QString& title, QWidget* parent);
};

struct TrackRow {
    const char* labelName;
    QString label;
    const char* trackName;
    int min;
    int max;
    int value;
};

// The caption above, the track bar with "min" and "max" beside it, from the frame's top.
QSlider* addTrackRow(QGroupBox* frame, const TrackRow& row);

} // namespace darvent

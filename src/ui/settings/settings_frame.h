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
    // Width of the column of frames: room for the longest caption in the station's font.
    static constexpr int kColumnWidth = 380;
    // The journal view's frame right of the column, to the page's right margin.
    static constexpr int kJournalViewLeft = 4 + kColumnWidth + 6;
    static constexpr int kJournalViewWidth = 1260 - kJournalViewLeft;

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

// The caption above, the track bar with "min" and "max" beside it, from the frame's top,
// across the column.
QSlider* addTrackRow(QGroupBox* frame, const TrackRow& row);

} // namespace darvent

/*
 * Ties one slider, 0 to 100, to the block status transparency in both directions and shows the
 * caption the view supplies.
 */
#include "ui/settings/transparency_frame.h"

#include <QLabel>
#include <QSlider>

#include "ui/subscriptions.h"

namespace darvent {

TransparencyFrame::TransparencyFrame(const BlockStatusView& view, StateControls& controls, QWidget* parent)
    : SettingsFrame("GroupTransparency", QString(), parent)
{
    QSlider* track = addTrackRow(
        this, {"Label641", QString::fromUtf8(block_status_text::kTransparencyLabel), "Transparent_form2", 0, 100, 0});
    // Found by the object name given in the row above; the two must match.
    auto* label = findChild<QLabel*>("Label641");
    follow(label, view.transparencyCaption,
           [label](const std::string& t) { label->setText(QString::fromStdString(t)); });
    // Unlike a combo's `activated`, `valueChanged` also fires on `setValue`; the comparison ends
    // the round trip.
    follow(track, view.blockStatusTransparency, [track](int position) {
        if (track->value() != position)
            track->setValue(position);
    });
    connect(track, &QSlider::valueChanged, this, [&controls, track](int position) {
        // The slider gives the keyboard focus away: no control keeps it.
        track->clearFocus();
        controls.setTransparency(position);
    });
}

} // namespace darvent

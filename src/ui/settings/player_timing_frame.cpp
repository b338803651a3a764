/*
 * Builds two track bars from 1 to 10 and, when a player is given, ties each to its position, its
 * caption and the control that changes it. The player's values reach the bars with signals
 * blocked, so what goes back to the controls is the operator's own change.
 */
#include "ui/settings/player_timing_frame.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/widgets.h"

namespace darvent {

PlayerTimingFrame::PlayerTimingFrame(const PlayerView* view, PlayerControls* controls, QWidget* parent)
    : SettingsFrame("GroupPauseDelay", QString(), parent)
{
    QSlider* pause = addTrackRow(this, {"Label652", "Пауза между повторами сообщ. =", "SetPauseMessage", 1, 10, 1});
    QLabel* pauseLabel = findChild<QLabel*>("Label652");
    QLabel* delayLabel = makeLabel("Label653", "Задержка воспроизведения сообщ. =", this);
    delayLabel->setGeometry(8, 56, kColumnWidth - 16, 18);
    auto* delay = new QSlider(Qt::Horizontal, this);
    delay->setObjectName("SetDelayPlay");
    delay->setRange(1, 10);
    delay->setValue(2);
    delay->setGeometry(36, 76, kColumnWidth - 80, 20);
    // Both parts of the player are needed. If either is null, the bars stay at 1 and 2, the
    // captions keep their fixed text and moving a bar changes nothing else.
    if (!view || !controls)
        return;

    struct Row {
        QSlider* track;
        QLabel* label;
        const Property<int>& position;
        const Property<std::string>& caption;
        void (PlayerControls::*change)(int);
    };
    const Row rows[] = {
        {pause, pauseLabel, view->messagePauseSeconds, view->pauseCaption, &PlayerControls::setMessagePause},
        {delay, delayLabel, view->playDelaySeconds, view->delayCaption, &PlayerControls::setPlayDelay},
    };
    for (const Row& row : rows) {
        // Copied out of the row because the lambdas below outlive the local array.
        QSlider* track = row.track;
        QLabel* label = row.label;
        {
            const QSignalBlocker quiet(track);
            track->setValue(row.position());
        }
        label->setText(QString::fromStdString(row.caption()));
        // Held in a member, which is destroyed before the base class deletes the child widgets
        // these lambdas point to.
        m_subscriptions.push_back(row.position.subscribe([track](int value) {
            const QSignalBlocker quiet(track);
            track->setValue(value);
        }));
        m_subscriptions.push_back(
            row.caption.subscribe([label](const std::string& text) { label->setText(QString::fromStdString(text)); }));
        connect(track, &QSlider::valueChanged, this, [controls, track, change = row.change](int value) {
            (controls->*change)(value);
            // A change leaves the keyboard focus to the window, not the track bar.
            track->clearFocus();
        });
    }
}

} // namespace darvent

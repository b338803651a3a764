#include "ui/settings/player_timing_frame.h"

#include <QSlider>

#include "ui/widgets.h"

namespace darvent {

PlayerTimingFrame::PlayerTimingFrame(QWidget* parent) : SettingsFrame("GroupPauseDelay", QString(), parent)
{
    addTrackRow(this, {"Label652", "Пауза между повторами сообщ. =", "SetPauseMessage", 1, 10, 1});
    makeLabel("Label653", "Задержка воспроизведения сообщ. =", this)->setGeometry(8, 56, 315, 18);
    auto* delay = new QSlider(Qt::Horizontal, this);
    delay->setObjectName("SetDelayPlay");
    delay->setRange(1, 10);
    delay->setValue(2);
    delay->setGeometry(36, 76, 255, 20);
}

} // namespace darvent

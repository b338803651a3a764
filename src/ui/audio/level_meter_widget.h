// The level meter `pb1`: draws the shapes of the player's current meter frame on its
// 295 x 49 surface, and again whenever the frame changes.
#pragma once

#include <QWidget>

#include "core/audio/level_meter.h"
#include "core/common/property.h"

namespace darvent {

class LevelMeterWidget final : public QWidget {
    Q_OBJECT
public:
    LevelMeterWidget(const Property<MeterFrame>& frame, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Property<MeterFrame>& m_frame;
    Subscription m_subscription;
};

} // namespace darvent

#include "ui/audio/level_meter_widget.h"

#include <QPainter>

#include <algorithm>

#include "ui/widgets.h"

namespace darvent {

LevelMeterWidget::LevelMeterWidget(const Property<MeterFrame>& frame, QWidget* parent) : QWidget(parent), m_frame(frame)
{
    setObjectName("pb1");
    setFixedSize(kMeterWidth, kMeterHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_subscription = m_frame.subscribe([this](const MeterFrame&) { update(); });
}

void LevelMeterWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The frame's shapes are given on the design surface; the page may draw it scaled.
    painter.scale(double(width()) / kMeterWidth, double(height()) / kMeterHeight);
    for (const MeterShape& shape : meterShapes(m_frame())) {
        if (shape.kind == MeterShape::Kind::Line) {
            // Covers x1 ... x2 - 1 on one row.
            if (shape.x2 > shape.x1)
                painter.fillRect(shape.x1, shape.y1, shape.x2 - shape.x1, 1, toQColor(shape.pen));
            continue;
        }
        // Outline on left ... right - 1 and top ... bottom - 1, filled inside; an empty
        // rectangle paints nothing.
        const int left = std::min(shape.x1, shape.x2);
        const int right = std::max(shape.x1, shape.x2);
        const int top = std::min(shape.y1, shape.y2);
        const int bottom = std::max(shape.y1, shape.y2);
        if (right - left < 1 || bottom - top < 1)
            continue;
        painter.fillRect(left, top, right - left, bottom - top, toQColor(shape.pen));
        if (right - left > 2 && bottom - top > 2)
            painter.fillRect(left + 1, top + 1, right - left - 2, bottom - top - 2, toQColor(shape.fill));
    }
}

} // namespace darvent

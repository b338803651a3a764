#include "ui/control/wiring_canvas.h"

#include <QPainter>

namespace darvent {

WiringCanvas::WiringCanvas(QWidget* parent) : QWidget(parent) { setFixedSize(kWidth, kHeight); }

void WiringCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(79, 79, 79));
    // The lines are given on the design picture.
    p.scale(double(width()) / kWidth, double(height()) / kHeight);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    // Bus from the consoles to the block rows.
    p.drawLine(60, 41, 60, 21 + 70 * 8 + 20);
    for (int m = 0; m < 9; ++m)
        p.drawLine(60, 41 + 70 * m, 80, 41 + 70 * m);
    p.drawLine(60, 41, 315, 41);
    p.drawLine(315, 40, 315, 20 + 80 * 7 + 20);
    for (int r = 0; r < 8; ++r)
        p.drawLine(315, 40 + 80 * r, 334 + 115 * 7 + 110, 40 + 80 * r);
}

} // namespace darvent

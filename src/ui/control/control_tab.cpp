#include "ui/control/control_tab.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/control/wiring_canvas.h"

namespace darvent {

ControlTab::ControlTab(QWidget* parent) : QScrollArea(parent)
{
    setObjectName("TabSheet1");
    setWidgetResizable(false);
    auto* canvas = new WiringCanvas(this);
    canvas->setObjectName("ControlCanvas");
    // Blocks ZB1 ... ZB64 in eight rows of eight; consoles VL/DK1 ... 9 in a column.
    for (int n = 1; n <= 64; ++n) {
        const int r = (n - 1) / 8;
        const int c = (n - 1) % 8;
        addDevice(canvas, QString("Panel%1").arg(n), QString("ZB%1").arg(n), QString("CheckBox%1").arg(n),
                  QPoint(334 + 115 * c, 20 + 80 * r));
    }
    for (int m = 1; m <= 9; ++m)
        addDevice(canvas, QString("Panel%1").arg(143 + m), QString("VL/DK%1").arg(m),
                  QString("CheckBox%1").arg(64 + m), QPoint(80, 21 + 70 * (m - 1)));
    setWidget(canvas);
}

void ControlTab::addDevice(QWidget* canvas, const QString& panelName, const QString& caption,
                           const QString& checkName, QPoint at)
{
    auto* panel = new QLabel(caption, canvas);
    panel->setObjectName(panelName);
    panel->setAlignment(Qt::AlignCenter);
    panel->setGeometry(at.x(), at.y(), 110, 40);
    panel->setStyleSheet(QString("QLabel#%1 { background-color: #808080; color: white; font-weight: bold;"
                                 " border: 1px solid #202020; }")
                             .arg(panelName));
    auto* check = new QCheckBox(panel);
    check->setObjectName(checkName);
    check->move(2, 2);
}

} // namespace darvent

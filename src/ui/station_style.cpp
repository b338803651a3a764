#include "ui/station_style.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

namespace darvent {

void applyStationLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette p;
    const QColor panel(0x4f, 0x4f, 0x4f);
    const QColor field(0x2b, 0x2b, 0x2b);
    const QColor button(0x3a, 0x3a, 0x3a);
    const QColor dimmed(0x8a, 0x8a, 0x8a);
    p.setColor(QPalette::Window, panel);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, field);
    p.setColor(QPalette::AlternateBase, button);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, QColor(255, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0x60, 0x60, 0x60));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, field);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::Light, QColor(0x8a, 0x8a, 0x8a));
    p.setColor(QPalette::Midlight, QColor(0x6a, 0x6a, 0x6a));
    p.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Dark, QColor(0x22, 0x22, 0x22));
    p.setColor(QPalette::Shadow, QColor(0x11, 0x11, 0x11));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x3a, 0x3a, 0x3a));
    app.setPalette(p);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    app.setFont(font);
}

} // namespace darvent

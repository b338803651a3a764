/*
 * Gives the whole application one dark Fusion look through its palette and font, then adds Russian
 * Qt texts and the filter that fits windows to the screen.
 */
#include "ui/station_style.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "ui/qt_translations.h"
#include "ui/window_fit.h"

namespace darvent {

// Call it before building widgets: PanelButton::setFace copies the disabled text colour out of the
// application palette at that moment, and a later palette would not reach that copy.
void applyStationLook(QApplication& app)
{
    // The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette p;
    const QColor panel(0x4f, 0x4f, 0x4f);
    const QColor field(0x2b, 0x2b, 0x2b);
    const QColor button(0x3a, 0x3a, 0x3a);
    const QColor dimmed(0x8a, 0x8a, 0x8a);
    // Without a colour group, setColor fills Active, Inactive and Disabled alike, so the Disabled
    // overrides must come after these lines or they would be overwritten.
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
    // A locked control (the controller address during a broadcast, the playlist during a
    // scenario step) must look locked: grey text on a flatter face, still readable on the dark
    // panel (contrast 3:1 or more against the panel, the field and the button face).
    const QColor lockedText(0xa0, 0xa0, 0xa0);
    // The panel is the tightest case: 0xa0 grey on 0x4f gives about 3.1:1, so a slightly darker
    // text would drop below 3:1.
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, lockedText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x48, 0x48, 0x48));
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(0x5a, 0x5a, 0x5a));
    p.setColor(QPalette::Disabled, QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a));
    app.setPalette(p);

    // prepareFileDialog scales this application font by the page factor, so a change here resizes
    // file dialogs too.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(9);
    app.setFont(font);

    installRussianQtTexts(app);
    // Repeat calls add no second filter, since an existing ScreenFit child of the application is
    // looked up first.
    keepWindowsOnScreen(app);
}

} // namespace darvent

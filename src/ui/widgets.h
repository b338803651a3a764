// Small widgets of the operator panel: lamps, panels used as buttons, and the bindings
// that make a widget follow a piece of core state.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

#include "core/common/caption.h"
#include "core/common/property.h"
#include "core/common/rgb.h"

namespace darvent {

inline QColor toQColor(const Rgb& c) { return QColor(c.r, c.g, c.b); }

// Colours and weight of one widget through its palette and font. (A style sheet on a
// widget would give it, and everything under it, a style and a rule cache of its own.)
// A label shows its text colour also when disabled; a control, when disabled, takes the
// locked colour of the application's palette.
void setTextColor(QWidget* widget, const QColor& color);
void setFace(QWidget* widget, const QColor& background);
void setTextLook(QWidget* widget, bool bold, int pixelSize = 0);

// A lamp: a filled circle or bar with a dark rim.
class Lamp final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Circle, Bar };
    Lamp(const QString& name, QWidget* parent, Shape shape = Shape::Circle);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    // The lamp stands on a plain panel: it paints the panel's face (its palette's window
    // colour) around itself and is opaque, so a change of colour repaints the lamp alone
    // instead of the panels beneath it, and it is painted as soon as its colour changes. For
    // lamps that blink on their own all day (RxD, TxD).
    void standOnPlainFace();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{128, 128, 128};
    bool m_onPlainFace = false;
    Shape m_shape;
};

// A flat panel that acts as a button: reports mouse down and up, any button.
class PanelButton final : public QLabel {
    Q_OBJECT
public:
    PanelButton(const QString& name, const QString& text, QWidget* parent);
    void setFace(const QColor& color);
    QColor face() const { return m_face; }

signals:
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_face;
};

// Keeps a label's text, colour and visibility equal to a caption while the label lives.
void bindCaption(const Property<Caption>& caption, QLabel* label);
// Keeps a lamp's colour equal to a colour property while the lamp lives.
void bindLamp(const Property<Rgb>& color, Lamp* lamp);
// A label with its objectName.
QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
// Pages that draw nothing themselves get the panel background.
void darkBackground(QWidget* widget);

} // namespace darvent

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

inline QColor toQColor(const Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

// A lamp: a filled circle or bar with a dark rim.
class Lamp final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Circle, Bar };
    Lamp(const QString& name, QWidget* parent, Shape shape = Shape::Circle);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{128, 128, 128};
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

// Keeps a label's text, colour and visibility equal to a caption.
void bindCaption(Property<Caption>& caption, QLabel* label);
// Keeps a lamp's colour equal to a colour property.
void bindLamp(Property<Rgb>& color, Lamp* lamp);

} // namespace darvent

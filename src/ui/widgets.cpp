#include "ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace darvent {

Lamp::Lamp(const QString& name, QWidget* parent, Shape shape) : QWidget(parent), m_shape(shape)
{
    setObjectName(name);
    setFixedSize(shape == Shape::Circle ? QSize(12, 12) : QSize(20, 6));
}

void Lamp::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QSize Lamp::sizeHint() const
{
    return size();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(m_color);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_shape == Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

PanelButton::PanelButton(const QString& name, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setCursor(Qt::PointingHandCursor);
    setFace(QColor(63, 63, 63));
}

void PanelButton::setFace(const QColor& color)
{
    m_face = color;
    setStyleSheet(QString("QLabel#%1 { background-color: %2; color: white; border: 1px solid #1e1e1e; }")
                      .arg(objectName(), color.name()));
}

void PanelButton::mousePressEvent(QMouseEvent* event)
{
    emit pressed();
    event->accept();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    emit released();
    event->accept();
}

namespace {

void applyCaption(const Caption& c, QLabel* label)
{
    label->setText(QString::fromStdString(c.text));
    label->setStyleSheet(QString("color: %1;").arg(toQColor(c.color).name()));
    label->setVisible(c.visible);
}

} // namespace

void bindCaption(Property<Caption>& caption, QLabel* label)
{
    applyCaption(caption.get(), label);
    // The station may outlive its window: a destroyed label is simply skipped.
    caption.subscribe([target = QPointer<QLabel>(label)](const Caption& c) {
        if (target)
            applyCaption(c, target);
    });
}

void bindLamp(Property<Rgb>& color, Lamp* lamp)
{
    lamp->setColor(toQColor(color.get()));
    color.subscribe([target = QPointer<Lamp>(lamp)](const Rgb& c) {
        if (target)
            target->setColor(toQColor(c));
    });
}

} // namespace darvent

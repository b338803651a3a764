#include "ui/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include "ui/subscriptions.h"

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

QSize Lamp::sizeHint() const { return size(); }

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
    darvent::setFace(this, color);
    setTextColor(this, Qt::white);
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

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

void setFace(QWidget* widget, const QColor& background)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Light, background.lighter(160));
    palette.setColor(QPalette::Dark, background.darker(200));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setTextLook(QWidget* widget, bool bold, int pixelSize)
{
    QFont font = widget->font();
    font.setBold(bold);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    widget->setFont(font);
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

void darkBackground(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(79, 79, 79));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

namespace {

void applyCaption(const Caption& c, QLabel* label)
{
    label->setText(QString::fromStdString(c.text));
    setTextColor(label, toQColor(c.color));
    label->setVisible(c.visible);
}

} // namespace

void bindCaption(const Property<Caption>& caption, QLabel* label)
{
    follow(label, caption, [label](const Caption& c) { applyCaption(c, label); });
}

void bindLamp(const Property<Rgb>& color, Lamp* lamp)
{
    follow(lamp, color, [lamp](const Rgb& c) { lamp->setColor(toQColor(c)); });
}

} // namespace darvent

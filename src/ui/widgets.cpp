#include "ui/widgets.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <map>
#include <tuple>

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
    // A lamp on a plain face blinks on its own, several times a second all day: it is painted
    // now, since a posted update would cost the event loop a pass of its own each time. Other
    // lamps change together with their neighbours and are painted together with them.
    if (!m_onPlainFace)
        update();
    else if (isVisible())
        repaint();
}

void Lamp::standOnPlainFace()
{
    m_onPlainFace = true;
    setAttribute(Qt::WA_OpaquePaintEvent);
    update();
}

QSize Lamp::sizeHint() const { return size(); }

namespace {

// How much darker a locked panel button's face is than its face (QColor::darker factor).
constexpr int kLockedFaceDarker = 180;

void drawLampFace(QPainter& p, const QRect& rect, Lamp::Shape shape, const QColor& color)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(color);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape == Lamp::Shape::Circle)
        p.drawEllipse(r);
    else
        p.drawRect(r);
}

// Lamps change colour several times a second for as long as the station runs (RxD, TxD,
// the contact lamps), and an antialiased ellipse costs several times the copy of a ready
// picture: each look (shape, size, colour, backdrop, pixel ratio) is drawn once. The station
// uses a handful of colours and sizes; should something use many, the pictures start afresh.
const QPixmap& lampFace(Lamp::Shape shape, QSize size, const QColor& color, const QColor& backdrop, qreal ratio)
{
    using Key = std::tuple<int, int, int, QRgb, QRgb, qreal>;
    static std::map<Key, QPixmap> faces;
    const Key key{static_cast<int>(shape), size.width(), size.height(), color.rgba(), backdrop.rgba(), ratio};
    if (auto found = faces.find(key); found != faces.end())
        return found->second;
    if (faces.size() >= 256)
        faces.clear();
    QPixmap face(size * ratio);
    face.setDevicePixelRatio(ratio);
    face.fill(backdrop);
    QPainter p(&face);
    drawLampFace(p, QRect(QPoint(0, 0), size), shape, color);
    p.end();
    return faces.emplace(key, std::move(face)).first->second;
}

} // namespace

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor backdrop = m_onPlainFace ? palette().color(QPalette::Window) : QColor(Qt::transparent);
    p.drawPixmap(0, 0, lampFace(m_shape, size(), m_color, backdrop, devicePixelRatioF()));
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
    // A locked panel button (start with "откл" chosen) sinks: a darker face, the locked text
    // colour of the application's palette.
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, Qt::white);
    const QColor locked = color.darker(kLockedFaceDarker);
    palette.setColor(QPalette::Disabled, QPalette::Window, locked);
    palette.setColor(QPalette::Disabled, QPalette::Light, locked.lighter(160));
    palette.setColor(QPalette::Disabled, QPalette::Dark, locked.darker(200));
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    setPalette(palette);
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
    // A label's colour is news (the step being run, a chosen source) and stays when its
    // panel is locked; a control keeps the palette's locked colour, so it looks locked.
    const bool label = qobject_cast<QLabel*>(widget) && !qobject_cast<PanelButton*>(widget);
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        if (label) {
            palette.setColor(role, color);
        } else {
            palette.setColor(QPalette::Active, role, color);
            palette.setColor(QPalette::Inactive, role, color);
        }
    }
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

#include "ui/control/device_panel.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {
MouseButton toMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return MouseButton::Left;
    }
}
} // namespace

DevicePanelWidget::DevicePanelWidget(const DeviceLayout& layout, const DevicePanel& panel, StateControls& controls,
                                     QWidget* parent)
    : QLabel(parent), m_controls(controls), m_device(layout.device), m_block(layout.block ? layout.number : 0)
{
    setObjectName(QString::fromStdString(layout.panelName));
    setGeometry(layout.rect.left, layout.rect.top, layout.rect.width, layout.rect.height);
    setAlignment(Qt::AlignCenter);
    // A name is shown as the characters it holds, never as markup.
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    setTextColor(this, Qt::white);
    setTextLook(this, true);

    m_check = new QCheckBox(this);
    m_check->setObjectName(QString::fromStdString(layout.checkBoxName));
    m_check->move(3, 3);
    m_check->setCursor(Qt::ArrowCursor);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { m_controls.setMonitored(m_device, on); });

    follow(this, panel.color, [this](const Rgb& c) {
        m_color = toQColor(c);
        update();
    });
    follow(this, panel.name, [this](const std::string& name) { setText(QString::fromStdString(name)); });
    follow(m_check, panel.monitored, [this](bool on) {
        if (m_check->isChecked() != on)
            m_check->setChecked(on);
    });
}

void DevicePanelWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
        // A raised bevel: light top left, dark bottom right.
        p.setPen(m_color.lighter(150));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(QColor(20, 20, 20));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
    QLabel::paintEvent(event);
}

void DevicePanelWidget::mousePressEvent(QMouseEvent* event)
{
    m_controls.panelMouseDown(m_device, toMouseButton(event->button()));
    event->accept();
    emit mousePressed();
}

void DevicePanelWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_controls.pointerMoved(at.x(), at.y());
    event->accept();
}

void DevicePanelWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_block != 0 && event->button() == Qt::LeftButton)
        emit blockDoubleClicked(m_block);
}

} // namespace darvent

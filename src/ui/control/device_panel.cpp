#include "ui/control/device_panel.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

#include "ui/page_scaler.h"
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

QString DevicePanelWidget::panelName(const DeviceLayout& layout)
{
    return QString("Panel%1").arg(layout.block ? layout.number : 143 + layout.number);
}

QString DevicePanelWidget::checkBoxName(const DeviceLayout& layout)
{
    return QString("CheckBox%1").arg(layout.block ? layout.number : 64 + layout.number);
}

DevicePanelWidget::DevicePanelWidget(const DeviceLayout& layout, const DevicePanel& panel, StateControls& controls,
                                     QWidget* parent)
    : ElidedLabel(panelName(layout), parent), m_controls(controls), m_device(layout.device),
      m_block(layout.block ? layout.number : 0)
{
    setGeometry(layout.rect.left, layout.rect.top, layout.rect.width, layout.rect.height);
    setAlignment(Qt::AlignCenter);
    // A name is shown as the characters it holds, never as markup; one too long for the
    // panel ends in "…" and shows whole as the tool tip.
    setTextFormat(Qt::PlainText);
    setMouseTracking(true);
    // White on the panel's colour, in the regular weight: a name as long as "Диспетчерская"
    // fits the panel at every page scale.
    setTextColor(this, Qt::white);

    m_check = new QCheckBox(this);
    m_check->setObjectName(checkBoxName(layout));
    m_check->move(3, 3);
    m_check->adjustSize();
    m_check->setCursor(Qt::ArrowCursor);
    m_check->installEventFilter(this);
    placeName();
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

void DevicePanelWidget::placeName()
{
    const int side = 2;
    setContentsMargins(side, m_check->geometry().bottom() + 1, side, side);
}

void DevicePanelWidget::resizeEvent(QResizeEvent* event)
{
    ElidedLabel::resizeEvent(event);
    placeName();
}

bool DevicePanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_check && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeName();
    return ElidedLabel::eventFilter(watched, event);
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
    ElidedLabel::paintEvent(event);
}

void DevicePanelWidget::mousePressEvent(QMouseEvent* event)
{
    m_controls.panelMouseDown(m_device, toMouseButton(event->button()));
    event->accept();
    emit mousePressed();
}

void DevicePanelWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The station counts on the design picture, whatever the page's scale.
    QPoint at = event->position().toPoint();
    if (const PageScaler* scaler = PageScaler::of(this))
        at = scaler->toDesign(at);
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

#include "ui/control/control_tab.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "ui/block_status/block_status_window.h"
#include "ui/control/device_panel.h"
#include "ui/control/wiring_canvas.h"
#include "ui/page_scaler.h"
#include "ui/subscriptions.h"

namespace darvent {

namespace {

// The editor reports Enter to the station before the edit acts on it; every other key is
// the edit's own (Escape does not close it).
class NameEdit final : public QLineEdit {
public:
    NameEdit(StateControls& controls, QWidget* parent) : QLineEdit(parent), m_controls(controls) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_controls.editorKeyDown(kEnterKey);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    StateControls& m_controls;
};

} // namespace

ControlTab::ControlTab(const StateViews& state, BlockStatusWindow& blockStatus, QWidget* parent)
    : QScrollArea(parent), m_controls(state.controls), m_blockStatus(blockStatus)
{
    setObjectName("TabSheet1");
    setWidgetResizable(false);
    // The canvas fills the page exactly at the page factor: no frame to make room for.
    setFrameShape(QFrame::NoFrame);
    auto* canvas = new WiringCanvas(this);
    canvas->setObjectName("ControlCanvas");
    m_scaler = new PageScaler(canvas);
    for (int d = 1; d <= kDeviceCount; ++d) {
        auto* panel = new DevicePanelWidget(deviceLayout(d), state.panels.device(d), m_controls, canvas);
        connect(panel, &DevicePanelWidget::blockDoubleClicked, this, &ControlTab::openBlockStatus);
        connect(panel, &DevicePanelWidget::mousePressed, this, &ControlTab::keepEditorFocus);
        m_panels.push_back(panel);
    }
    buildNameEditor(canvas, state.nameEditor);
    setWidget(canvas);
}

DevicePanelWidget* ControlTab::panel(int device) const
{
    return validDevice(device) ? m_panels[static_cast<std::size_t>(device - 1)] : nullptr;
}

void ControlTab::buildNameEditor(QWidget* canvas, const NameEditorView& view)
{
    m_nameEditor = new NameEdit(m_controls, canvas);
    m_nameEditor->setObjectName("NameDevice");
    m_nameEditor->resize(NameEditor::kWidth, NameEditor::kHeight);
    m_nameEditor->hide();
    connect(m_nameEditor, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_controls.editorTextChanged(text.toStdString()); });
    follow(m_nameEditor, view.text, [this](const std::string& text) {
        const QString t = QString::fromStdString(text);
        if (m_nameEditor->text() != t)
            m_nameEditor->setText(t);
    });
    // The station places the editor on the design picture; the page draws it scaled.
    follow(m_nameEditor, view.position, [this](const Point& at) {
        m_scaler->place(m_nameEditor, QRect(at.x, at.y, NameEditor::kWidth, NameEditor::kHeight));
    });
    follow(m_nameEditor, view.visible, [this](bool visible) {
        m_nameEditor->setVisible(visible);
        if (visible) {
            m_nameEditor->raise();
            m_nameEditor->setFocus(Qt::MouseFocusReason);
        }
    });
}

void ControlTab::keepEditorFocus()
{
    // A press on a panel gives the click focus to the scroll area before the panel hears of
    // it; while a rename is open the keys belong to the editor (a second right click leaves
    // the rename as it is, and the operator types on).
    if (m_nameEditor->isVisible())
        m_nameEditor->setFocus(Qt::MouseFocusReason);
}

void ControlTab::openBlockStatus(int block)
{
    // While the window is open the station refuses a second opening.
    if (m_controls.openBlockStatus(block))
        m_blockStatus.runModal();
}

} // namespace darvent

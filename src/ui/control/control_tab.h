// The tab "Контроль" (`TabSheet1`): the overview of the installation, 64 zone amplifier
// blocks and nine consoles as device panels on the wiring picture, with their monitor
// check boxes and the name editor `NameDevice`. A double click on a block opens the block
// status window.
#pragma once

#include <QScrollArea>

#include "core/state/state_controls.h"

class QLineEdit;

namespace darvent {

class BlockStatusWindow;
class DevicePanelWidget;
class PageScaler;

class ControlTab final : public QScrollArea {
    Q_OBJECT
public:
    ControlTab(const StateViews& state, BlockStatusWindow& blockStatus, QWidget* parent = nullptr);

    DevicePanelWidget* panel(int device) const;
    QLineEdit* nameEditor() const { return m_nameEditor; }

private:
    void buildNameEditor(QWidget* canvas, const NameEditorView& view);
    void openBlockStatus(int block);
    void keepEditorFocus();

    StateControls& m_controls;
    BlockStatusWindow& m_blockStatus;
    PageScaler* m_scaler = nullptr;
    QLineEdit* m_nameEditor = nullptr;
    std::vector<DevicePanelWidget*> m_panels;
};

} // namespace darvent

// One device panel of the tab "Контроль": a block ZBn or a console VL/DKm drawn in its
// health colour with its name in white and its monitor check box in the top left corner.
// The name stands below the check box, so a long one is never covered by it.
#pragma once

#include <QColor>

#include "ui/elided_label.h"

#include "core/state/device_panels.h"
#include "core/state/state_controls.h"

class QCheckBox;

namespace darvent {

class DevicePanelWidget final : public ElidedLabel {
    Q_OBJECT
public:
    DevicePanelWidget(const DeviceLayout& layout, const DevicePanel& panel, StateControls& controls, QWidget* parent);

    // The window's names of a device's panel and of its monitor check box: Panel1 ... Panel64
    // and CheckBox1 ... CheckBox64 for the blocks, Panel144 ... Panel152 and CheckBox65 ...
    // CheckBox73 for the consoles.
    static QString panelName(const DeviceLayout& layout);
    static QString checkBoxName(const DeviceLayout& layout);

    int device() const { return m_device; }
    QColor color() const { return m_color; }
    QCheckBox* checkBox() const { return m_check; }

signals:
    // A double click on a block panel: block number 1 ... 64.
    void blockDoubleClicked(int block);
    // Any mouse button went down on the panel, after the station has heard of it.
    void mousePressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name's area: the panel below its check box.
    void placeName();

    StateControls& m_controls;
    int m_device;
    int m_block; // 0 for a console
    QColor m_color;
    QCheckBox* m_check;
};

} // namespace darvent

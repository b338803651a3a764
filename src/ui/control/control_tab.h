// The tab "Контроль" (`TabSheet1`): the overview of the installation, 64 zone amplifier
// blocks and nine consoles as device panels on the wiring picture.
#pragma once

#include <QScrollArea>

namespace darvent {

class ControlTab final : public QScrollArea {
    Q_OBJECT
public:
    explicit ControlTab(QWidget* parent = nullptr);

private:
    void addDevice(QWidget* canvas, const QString& panelName, const QString& caption, const QString& checkName,
                   QPoint at);
};

} // namespace darvent

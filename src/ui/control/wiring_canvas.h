// The overview's canvas: the wiring picture the device panels sit on.
#pragma once

#include <QWidget>

namespace darvent {

class WiringCanvas final : public QWidget {
public:
    explicit WiringCanvas(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace darvent

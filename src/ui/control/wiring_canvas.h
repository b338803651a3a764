// The overview's canvas: the wiring picture the device panels sit on, drawn at whatever
// size the page scale gives it.
#pragma once

#include <QWidget>

namespace darvent {

class WiringCanvas final : public QWidget {
public:
    // The picture's design size; the device panels' places are given on it.
    static constexpr int kWidth = 1260;
    static constexpr int kHeight = 645;

    explicit WiringCanvas(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace darvent

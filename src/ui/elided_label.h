// A one-line caption that never asks for more room than its row gives it: narrower than its
// text, it shows the text cut with "…" and the whole text as its tool tip.
#pragma once

#include <QLabel>

namespace darvent {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& name, QWidget* parent);
    QSize minimumSizeHint() const override;
    // The text as it is drawn now.
    QString shownText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace darvent

// A drop-down list that builds its popup list only when the operator first opens it. Qt builds
// a combo box's popup (a frame, a list view, scroll bars) at every font or style change; a
// scaled page changes both for its 256 scenario lists, and their popups took 6 MB.
#pragma once

#include <QComboBox>

namespace darvent {

class LazyPopupComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit LazyPopupComboBox(QWidget* parent = nullptr);
    void showPopup() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_popupBuilt = false;
};

} // namespace darvent

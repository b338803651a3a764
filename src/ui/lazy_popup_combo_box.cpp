#include "ui/lazy_popup_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>

namespace darvent {

LazyPopupComboBox::LazyPopupComboBox(QWidget* parent) : QComboBox(parent) {}

void LazyPopupComboBox::showPopup()
{
    if (!m_popupBuilt) {
        m_popupBuilt = true;
        // The popup takes the list's font by itself; the style of a scaled page it takes here.
        QWidget* popup = view()->window();
        if (popup->style() != style()) {
            popup->setStyle(style());
            for (QWidget* part : popup->findChildren<QWidget*>())
                part->setStyle(style());
        }
    }
    QComboBox::showPopup();
}

void LazyPopupComboBox::changeEvent(QEvent* event)
{
    // Before its popup exists the list is a plain control: the font and style changes are
    // the widget's own, with nothing of the popup to update.
    if (!m_popupBuilt && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

} // namespace darvent

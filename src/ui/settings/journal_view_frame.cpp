#include "ui/settings/journal_view_frame.h"

#include <QTextEdit>

#include "ui/widgets.h"

namespace darvent {

JournalViewFrame::JournalViewFrame(QWidget* parent) : SettingsFrame("GroupJournalView", QString(), parent)
{
    makeLabel("Label928", "Журнал событий", this)->setGeometry(10, 6, 300, 18);
    auto* richEdit = new QTextEdit(this);
    richEdit->setObjectName("RichEdit1");
    richEdit->setReadOnly(true);
    richEdit->setGeometry(8, 28, 904, 537);
}

} // namespace darvent

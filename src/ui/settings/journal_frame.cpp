#include "ui/settings/journal_frame.h"

#include <QLineEdit>

#include "ui/widgets.h"

namespace darvent {

JournalFrame::JournalFrame(QWidget* parent) : SettingsFrame("GroupJournal", QString(), parent)
{
    addTrackRow(this, {"Label1", "Время хранения записей журнала, в днях = 30", "SetTimeDeleteLogs", 1, 90, 30});
    makeLabel("LabelRecreate", "Время пересоздания журнала:", this)->setGeometry(8, 58, 180, 20);
    auto* hour = new QLineEdit("00", this);
    hour->setObjectName("Edit_time_ch");
    hour->setGeometry(190, 58, 28, 20);
    makeLabel("LabelHour", "ч", this)->setGeometry(221, 58, 10, 20);
    auto* minute = new QLineEdit("00", this);
    minute->setObjectName("Edit_time_min");
    minute->setGeometry(234, 58, 28, 20);
    makeLabel("LabelMinute", "м", this)->setGeometry(265, 58, 12, 20);
    auto* enter = new PanelButton("Panel783", "Ввод", this);
    enter->setGeometry(280, 56, 44, 24);
}

} // namespace darvent

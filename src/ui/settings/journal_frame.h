// The frame `GroupJournal`: how many days journal files are kept and the time of day the
// journal is re-created.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class JournalFrame final : public SettingsFrame {
    Q_OBJECT
public:
    explicit JournalFrame(QWidget* parent);
};

} // namespace darvent

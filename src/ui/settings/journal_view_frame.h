// The frame `GroupJournalView` right of the column: the event journal view "Журнал событий".
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

class JournalViewFrame final : public SettingsFrame {
    Q_OBJECT
public:
    explicit JournalViewFrame(QWidget* parent);
};

} // namespace darvent

// The frame `GroupJournal`: how many days journal files are kept and the time of day the
// journal is re-created.
#pragma once

#include "ui/settings/settings_frame.h"

namespace darvent {

struct JournalSettingsView;
class JournalFrameControls;

class JournalFrame final : public SettingsFrame {
    Q_OBJECT
public:
    JournalFrame(const JournalSettingsView& view, JournalFrameControls& controls, QWidget* parent);

protected:
    // The key filter and the focus rule of the two time edits.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JournalFrameControls& m_controls;
    QObject* m_hour = nullptr;
    QObject* m_minute = nullptr;
};

} // namespace darvent

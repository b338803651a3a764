// The frame `GroupJournalView` right of the column: the event journal view "Журнал событий",
// which mirrors the journal's view model line by line.
#pragma once

#include <cstdint>

#include "ui/settings/settings_frame.h"

class QTextEdit;

namespace darvent {

class JournalView;

class JournalViewFrame final : public SettingsFrame {
    Q_OBJECT
public:
    JournalViewFrame(const JournalView& view, QWidget* parent);

private:
    // Brings the text up to the model: lines dropped from the top, lines added at the end.
    void sync();

    const JournalView& m_view;
    QTextEdit* m_edit = nullptr;
    std::uint64_t m_shownAdded = 0;
    std::uint64_t m_shownRemoved = 0;
};

} // namespace darvent

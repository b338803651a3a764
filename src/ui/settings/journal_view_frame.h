// The frame `GroupJournalView` right of the column: the event journal view "Журнал событий",
// which mirrors the journal's view model line by line, and the button that opens the
// archive of every journal file, "Архив журналов".
#pragma once

#include <cstdint>

#include <QPointer>

#include "ui/settings/settings_frame.h"

class QTextEdit;

namespace darvent {

class JournalArchiveWindow;
class JournalView;
struct JournalArchiveSource;

class JournalViewFrame final : public SettingsFrame {
    Q_OBJECT
public:
    JournalViewFrame(const JournalView& view, QWidget* parent, const JournalArchiveSource* archive = nullptr);

    // Opens the archive window, or brings the open one forward; nullptr without a folder.
    JournalArchiveWindow* openArchive();

private:
    // Brings the text up to the model: lines dropped from the top, lines added at the end.
    void sync();

    const JournalView& m_view;
    const JournalArchiveSource* m_archiveSource;
    QPointer<JournalArchiveWindow> m_archive;
    QTextEdit* m_edit = nullptr;
    std::uint64_t m_shownAdded = 0;
    std::uint64_t m_shownRemoved = 0;
};

} // namespace darvent

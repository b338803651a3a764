// The event journal: one Windows-1251 file per start and per daily re-creation in
// "Logs Recording", every line also shown in the journal view, and the retention clean-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/regional_formats.h"
#include "core/journal/journal.h"
#include "core/journal/journal_file_system.h"
#include "core/journal/journal_view.h"
#include "core/shell/clock.h"

namespace darvent {

class Dialogs;

namespace journal_texts {
inline constexpr const char* kFolder = "Logs Recording";
inline constexpr const char* kCreateFailed = "Ошибка ввода/вывода: не удалось создать файл журнала ";
inline constexpr const char* kWriteFailed = "Ошибка ввода/вывода: не удалось записать в файл журнала ";
} // namespace journal_texts

// "журнал от <date> создан в <time>.log"; every character that could end, break or leave
// the name (":" "." "/" "\" and control characters) becomes "-".
std::string journalFileName(const RegionalFormats& formats, const LocalDateTime& t);
// A character of a date or time as it stands in a file name: the separators a file name
// cannot hold, and control characters, become '-'.
char journalNameCharacter(char c);
// "[<date>/<time>] [<message>]"; line breaks inside the message become blanks.
std::string journalLine(const RegionalFormats& formats, const LocalDateTime& t, std::string_view message);

class EventJournal final : public Journal {
public:
    static constexpr int kMinRetentionDays = 1;
    static constexpr int kMaxRetentionDays = 90;
    static constexpr int kDefaultRetentionDays = 30;
    // The view keeps this many of the latest lines, once a tick has trimmed it.
    static constexpr int kViewLines = 100;

    // stationFolder holds "Logs Recording"; empty means the working directory.
    EventJournal(JournalFileSystem& files, const Clock& clock, Dialogs& dialogs, std::string stationFolder);
    ~EventJournal() override;
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

    void setRegionalFormats(RegionalFormats formats) { m_formats = std::move(formats); }
    const RegionalFormats& regionalFormats() const { return m_formats; }
    const std::string& folder() const { return m_folder; }

    // Window creation: the file of this start. A file that cannot be created is reported
    // once and the journal stays closed; lines then reach only the view.
    void open();
    // Window close; nothing is written.
    void close() override;
    bool isOpen() const { return m_file != nullptr; }
    // Path of the open file, empty while closed.
    const std::string& currentPath() const { return m_path; }

    // Retention: files last written before reference - days x 24 h are removed.
    void setRetentionReference(const LocalDateTime& at) override { m_retentionReference = at; }
    const LocalDateTime& retentionReference() const { return m_retentionReference; }
    void setRetentionDays(int days) override;
    int retentionDays() const { return m_retentionDays; }
    void cleanUp();

    // Daily re-creation: a new file at this time of day, once per matching second.
    void setRecreationTime(RecreationTime at) override { m_recreationTime = at; }
    RecreationTime recreationTime() const { return m_recreationTime; }
    void recreationCheck();

    // Housekeeping: each tick that follows new lines trims the view to the latest kViewLines.
    void trimView();
    const JournalView& view() const override { return m_view; }

    // The station's life cycle and housekeeping tick.
    void createForStart() override { open(); }
    void removeOld() override { cleanUp(); }
    void housekeeping() override
    {
        trimView();
        recreationCheck();
    }

private:
    void appendLine(std::string_view message) override;
    void openNewFile();

    JournalFileSystem& m_files;
    const Clock& m_clock;
    Dialogs& m_dialogs;
    std::string m_folder;
    RegionalFormats m_formats;
    std::unique_ptr<JournalFile> m_file;
    bool m_writeFailureShown = false; // one box per file, not one per lost line
    std::string m_name;
    std::string m_path;
    // The wall-clock second of the last attempt to open a file: a name is per second, so a
    // second attempt within it would empty the file just started.
    std::optional<std::int64_t> m_openedSecond;
    LocalDateTime m_retentionReference;
    int m_retentionDays = kDefaultRetentionDays;
    RecreationTime m_recreationTime;
    JournalView m_view;
    bool m_viewPending = false;
};

} // namespace darvent

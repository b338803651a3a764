// The event journal: one Windows-1251 file per start and per daily re-creation in
// "Logs Recording", every line also shown in the journal view, and the retention clean-up.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
inline constexpr const char* kFolderFailed = "Ошибка ввода/вывода: не удалось создать папку журнала ";
inline constexpr const char* kWriteFailed = "Ошибка ввода/вывода: не удалось записать в файл журнала ";
inline constexpr const char* kLinesWait =
    "Строки журнала ждут в памяти и будут записаны в файл, как только запись снова станет возможной.";
// The status strip's caption and the view's line while writing fails: this + the reason.
inline constexpr const char* kNotWriting = "Журнал не записывается: ";
} // namespace journal_texts

// "журнал от <date> создан в <time>.log"; every character that could end, break or leave
// the name (":" "." "/" "\" and control characters) becomes "-".
std::string journalFileName(const RegionalFormats& formats, const LocalDateTime& t);
// A character of a date or time as it stands in a file name: the separators a file name
// cannot hold, and control characters, become '-'.
char journalNameCharacter(char c);
// "[<date>/<time>] [<message>]"; line breaks inside the message become blanks.
std::string journalLine(const RegionalFormats& formats, const LocalDateTime& t, std::string_view message);
// The message that closes a spell of failed writes in the file, before the lines that waited:
// "Журнал не записывался с <from> по <until> (<reason>); N строк записаны позже, M потеряны".
std::string journalGapMessage(const RegionalFormats& formats, const LocalDateTime& from, const LocalDateTime& until,
                              std::string_view reason, std::size_t written, std::uint64_t lost);

class EventJournal final : public Journal {
public:
    static constexpr int kMinRetentionDays = 1;
    static constexpr int kMaxRetentionDays = 90;
    static constexpr int kDefaultRetentionDays = 30;
    // The view keeps this many of the latest lines, once a tick has trimmed it.
    static constexpr int kViewLines = 100;
    // Lines kept in memory while the file cannot take them; older ones beyond are counted.
    static constexpr std::size_t kMaxWaitingLines = 10000;

    // stationFolder holds "Logs Recording"; empty means the working directory.
    EventJournal(JournalFileSystem& files, const Clock& clock, Dialogs& dialogs, std::string stationFolder);
    ~EventJournal() override;
    EventJournal(const EventJournal&) = delete;
    EventJournal& operator=(const EventJournal&) = delete;

    void setRegionalFormats(RegionalFormats formats) { m_formats = std::move(formats); }
    const RegionalFormats& regionalFormats() const { return m_formats; }
    const std::string& folder() const { return m_folder; }

    // Window creation: the file of this start. A folder or file that cannot be created
    // starts a spell of failed writes (see below) until a later attempt creates one.
    void open();
    // Window close; no line of its own is written, but lines still waiting get a last try.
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

    // While writes fail (a full disk, a file or folder that cannot be created) lines wait in
    // memory, at most kMaxWaitingLines of the latest, and the view's write warning names the
    // reason. Each new line and each tick tries again; the first write that succeeds puts the
    // gap line (journalGapMessage) and then every waiting line in the file in one go.
    void retryWaiting();
    bool writeFailing() const { return m_failure.has_value(); }
    std::size_t waitingLines() const { return m_waitingSizes.size(); }
    std::uint64_t lostLines() const { return m_lost; }

    // The station's life cycle and housekeeping tick.
    void createForStart() override { open(); }
    void removeOld() override { cleanUp(); }
    void housekeeping() override
    {
        retryWaiting();
        trimView();
        recreationCheck();
    }

private:
    // A spell of failed writes: since when, and every distinct reason met, in order.
    struct WriteFailure {
        LocalDateTime since;
        std::vector<std::string> reasons;
    };

    void appendLine(std::string_view message) override;
    bool openNewFile();
    void closeFile();
    void addToView(std::string line);
    void keepWaiting(std::string_view bytes);
    void dropWaiting();
    // Starts a spell (one box, naming what failed and why) or goes on with the current one.
    void writeFailed(const JournalError& error, const std::string& what);

    JournalFileSystem& m_files;
    const Clock& m_clock;
    Dialogs& m_dialogs;
    std::string m_folder;
    RegionalFormats m_formats;
    std::unique_ptr<JournalFile> m_file;
    // Between open() and close(): lines are meant for a file, not only for the view.
    bool m_wanted = false;
    std::optional<WriteFailure> m_failure;
    // The waiting lines (Windows-1251, CR LF ended, oldest first) in one piece from
    // m_waitingFrom on, after room for the gap line: a retry at every line of a long spell
    // hands them to the file without copying them all again.
    std::string m_waitingBytes;
    std::size_t m_waitingFrom = 0;
    std::deque<std::size_t> m_waitingSizes;
    std::uint64_t m_lost = 0; // waiting lines dropped for the bound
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

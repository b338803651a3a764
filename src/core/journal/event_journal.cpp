#include "core/journal/event_journal.h"

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/shell/dialogs.h"

namespace darvent {

namespace {

std::int64_t wallSecond(const LocalDateTime& t)
{
    const std::int64_t ms = calendar::wallMilliseconds(t);
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

} // namespace

std::string journalFileName(const RegionalFormats& formats, const LocalDateTime& t)
{
    std::string name = "журнал от " + formats.date(t) + " создан в " + formats.time(t);
    for (char& c : name)
        c = journalNameCharacter(c);
    return name + ".log";
}

char journalNameCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == ':' || c == '.' || c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '-' : c;
}

std::string journalLine(const RegionalFormats& formats, const LocalDateTime& t, std::string_view message)
{
    std::string line = "[" + formats.date(t) + "/" + formats.time(t) + "] [";
    // One message is one line, in the file and in the view.
    for (char c : message)
        line.push_back(c == '\r' || c == '\n' ? ' ' : c);
    line += "]";
    return line;
}

EventJournal::EventJournal(JournalFileSystem& files, const Clock& clock, Dialogs& dialogs, std::string stationFolder)
    : m_files(files), m_clock(clock), m_dialogs(dialogs),
      m_folder(stationFolder.empty() ? std::string(journal_texts::kFolder)
                                     : stationFolder + "/" + journal_texts::kFolder)
{}

EventJournal::~EventJournal() = default;

void EventJournal::open() { openNewFile(); }

void EventJournal::openNewFile()
{
    if (!m_files.directoryExists(m_folder))
        m_files.createDirectory(m_folder); // a failure shows as the failing file below
    const LocalDateTime t = m_clock.now();
    m_openedSecond = wallSecond(t);
    m_name = journalFileName(m_formats, t);
    const std::string path = m_folder + "/" + m_name;
    std::string error;
    m_file = m_files.create(path, error);
    m_writeFailureShown = false;
    if (!m_file) {
        m_path.clear();
        m_dialogs.inform(journal_texts::kCreateFailed + ("\"" + path + "\"\n" + error), DialogIcon::Error);
        return;
    }
    m_path = path;
}

void EventJournal::close()
{
    m_file.reset();
    m_path.clear();
}

void EventJournal::appendLine(std::string_view message)
{
    const std::string line = journalLine(m_formats, m_clock.now(), message);
    if (m_file && !m_file->append(cp1251::fromUtf8(line) + "\r\n") && !m_writeFailureShown) {
        // A full or failing disk must not lose lines unnoticed.
        m_writeFailureShown = true;
        m_dialogs.inform(journal_texts::kWriteFailed + ("\"" + m_path + "\""), DialogIcon::Error);
    }
    m_view.add(line);
    m_viewPending = true;
}

void EventJournal::trimView()
{
    if (!m_viewPending)
        return;
    // All of the oldest lines beyond the latest hundred go at once: dropping one per tick
    // would let a run that writes several lines per tick grow the view for as long as the
    // station runs.
    while (m_view.lines().size() > static_cast<std::size_t>(kViewLines))
        m_view.removeFirst();
    m_viewPending = false;
}

void EventJournal::setRetentionDays(int days)
{
    m_retentionDays = days < kMinRetentionDays   ? kMinRetentionDays
                      : days > kMaxRetentionDays ? kMaxRetentionDays
                                                 : days;
}

void EventJournal::cleanUp()
{
    const std::int64_t limit = calendar::wallMilliseconds(m_retentionReference) -
                               static_cast<std::int64_t>(m_retentionDays) * calendar::kDayMs;
    for (const JournalFolderEntry& entry : m_files.list(m_folder, ".log")) {
        // The open file stays whatever its age: deleting it would lose every later line.
        if (m_file && entry.name == m_name)
            continue;
        if (calendar::wallMilliseconds(entry.lastWrite) < limit)
            m_files.remove(m_folder + "/" + entry.name); // a file that cannot go simply stays
    }
}

void EventJournal::recreationCheck()
{
    const LocalDateTime now = m_clock.now();
    if (now.hour != m_recreationTime.hour || now.minute != m_recreationTime.minute || now.second != 0)
        return;
    // The check matches for a whole second; the file of this second exists already.
    if (m_openedSecond == wallSecond(now))
        return;
    cleanUp();
    close();
    openNewFile();
}

} // namespace darvent

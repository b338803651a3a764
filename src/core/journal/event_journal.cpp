#include "core/journal/event_journal.h"

#include <algorithm>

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

std::string journalGapMessage(const RegionalFormats& formats, const LocalDateTime& from, const LocalDateTime& until,
                              std::string_view reason, std::size_t written, std::uint64_t lost)
{
    return "Журнал не записывался с " + formats.time(from) + " по " + formats.time(until) + " (" +
           std::string(reason) + "); " + std::to_string(written) + " строк записаны позже, " + std::to_string(lost) +
           " потеряны";
}

void EventJournal::open()
{
    m_wanted = true;
    if (openNewFile())
        retryWaiting();
}

bool EventJournal::openNewFile()
{
    const LocalDateTime t = m_clock.now();
    m_openedSecond = wallSecond(t);
    m_name = journalFileName(m_formats, t);
    m_path.clear();
    // A folder that could not be made is the cause to name: the file's own failure would
    // only say that the folder is missing. One made meanwhile by someone else will do.
    if (!m_files.directoryExists(m_folder)) {
        if (const auto error = m_files.createDirectory(m_folder); error && !m_files.directoryExists(m_folder)) {
            writeFailed(*error, journal_texts::kFolderFailed + ("\"" + m_folder + "\""));
            return false;
        }
    }
    const std::string path = m_folder + "/" + m_name;
    JournalError error;
    m_file = m_files.create(path, error);
    if (!m_file) {
        writeFailed(error, journal_texts::kCreateFailed + ("\"" + path + "\""));
        return false;
    }
    m_path = path;
    return true;
}

void EventJournal::closeFile()
{
    m_file.reset();
    m_path.clear();
}

void EventJournal::close()
{
    retryWaiting();
    closeFile();
    m_wanted = false;
}

void EventJournal::addToView(std::string line)
{
    m_view.add(std::move(line));
    m_viewPending = true;
}

namespace {

// Room before the waiting lines for the gap line, which then goes with them in one piece.
constexpr std::size_t kGapRoom = 1024;

} // namespace

void EventJournal::keepWaiting(std::string_view bytes)
{
    if (m_waitingSizes.empty()) {
        m_waitingBytes.assign(kGapRoom, ' ');
        m_waitingFrom = kGapRoom;
    }
    m_waitingBytes.append(bytes);
    m_waitingSizes.push_back(bytes.size());
    // The latest lines matter most once the cause is mended; the oldest are only counted.
    if (m_waitingSizes.size() > kMaxWaitingLines) {
        m_waitingFrom += m_waitingSizes.front();
        m_waitingSizes.pop_front();
        ++m_lost;
        // Dropped bytes go once they are half the buffer, so each line is moved only a few times.
        if (m_waitingFrom - kGapRoom > m_waitingBytes.size() / 2) {
            m_waitingBytes.erase(kGapRoom, m_waitingFrom - kGapRoom);
            m_waitingFrom = kGapRoom;
        }
    }
}

void EventJournal::dropWaiting()
{
    m_waitingBytes.clear();
    m_waitingBytes.shrink_to_fit();
    m_waitingFrom = 0;
    m_waitingSizes.clear();
    m_lost = 0;
}

void EventJournal::writeFailed(const JournalError& error, const std::string& what)
{
    const std::string reason = journalErrorText(error);
    const bool starts = !m_failure;
    if (starts)
        m_failure = WriteFailure{m_clock.now(), {}};
    if (std::find(m_failure->reasons.begin(), m_failure->reasons.end(), reason) == m_failure->reasons.end())
        m_failure->reasons.push_back(reason);
    m_view.writeWarning.set(Caption{journal_texts::kNotWriting + reason, colors::kRed, true});
    if (!starts)
        return;
    // Seen at once in the view; the file gets the gap line instead, once it takes lines again.
    addToView(journalLine(m_formats, m_failure->since, journal_texts::kNotWriting + reason));
    m_dialogs.inform(what + "\n" + reason + "\n" + journal_texts::kLinesWait, DialogIcon::Error);
}

void EventJournal::retryWaiting()
{
    if (!m_wanted || !m_failure)
        return;
    if (!m_file && !openNewFile())
        return;
    const LocalDateTime now = m_clock.now();
    std::string reasons;
    for (const std::string& reason : m_failure->reasons)
        reasons += (reasons.empty() ? "" : "; ") + reason;
    const std::string gap =
        journalLine(m_formats, now, journalGapMessage(m_formats, m_failure->since, now, reasons, waitingLines(), m_lost));
    // One append for the gap line and every waiting line: it takes all or nothing, so the
    // file never holds a gap line whose counts it does not bear out, and a retry after a
    // failure writes no line twice.
    const std::string gapBytes = cp1251::fromUtf8(gap) + "\r\n";
    std::string_view block = gapBytes;
    std::string joined;
    if (!m_waitingSizes.empty()) {
        if (gapBytes.size() <= m_waitingFrom) {
            const std::size_t at = m_waitingFrom - gapBytes.size();
            m_waitingBytes.replace(at, gapBytes.size(), gapBytes);
            block = std::string_view(m_waitingBytes).substr(at);
        } else {
            joined = gapBytes + m_waitingBytes.substr(m_waitingFrom);
            block = joined;
        }
    }
    if (const auto error = m_file->append(block)) {
        writeFailed(*error, journal_texts::kWriteFailed + ("\"" + m_path + "\""));
        return;
    }
    dropWaiting();
    m_failure.reset();
    m_view.writeWarning.set(Caption{std::string(), colors::kRed, false});
    addToView(gap);
}

void EventJournal::appendLine(std::string_view message)
{
    const std::string line = journalLine(m_formats, m_clock.now(), message);
    if (!m_wanted) {
        addToView(line);
        return;
    }
    // The lines that waited go first, so the file keeps the order they came in.
    retryWaiting();
    addToView(line);
    const std::string bytes = cp1251::fromUtf8(line) + "\r\n";
    if (m_failure || !m_file) {
        keepWaiting(bytes);
        return;
    }
    if (const auto error = m_file->append(bytes)) {
        keepWaiting(bytes);
        writeFailed(*error, journal_texts::kWriteFailed + ("\"" + m_path + "\""));
    }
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
    // Lines waiting for the old file are tried there once more, then go to the new one. With
    // no old file there is no such try: the file it would make has this second's name, and
    // making the new one would empty it again.
    if (m_file)
        retryWaiting();
    closeFile();
    if (openNewFile())
        retryWaiting();
}

} // namespace darvent

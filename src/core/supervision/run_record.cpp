/*
 * Keeps a small text record of the current run and tells from the stored one how the previous run
 * ended. RunHistory reads the old record in its constructor, and begin then replaces it with one
 * marked ended=0. Only endedInOrder changes that mark to 1, so a run that stops without it is
 * taken for a crash by the next. Changes made before begin are ignored, and without a store the
 * history works in memory only.
 */
#include "core/supervision/run_record.h"

#include <charconv>
#include <cstdio>

namespace darvent {

namespace {

// Pads to at least two digits and does not cut longer numbers: 7 gives "07", 123 gives "123".
std::string twoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Succeeds only if the whole text is a number: "12x" fails because parsing stops before its end.
// By then out may already hold 12, so use it only after a true result.
bool number(std::string_view text, int& out)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "YYYY-MM-DD HH:MM:SS"
std::optional<LocalDateTime> parseMoment(std::string_view text)
{
    // The length is tested first, which makes the fixed positions here and in the substr calls
    // below valid.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    if (!number(text.substr(0, 4), t.year) || !number(text.substr(5, 2), t.month) ||
        !number(text.substr(8, 2), t.day) || !number(text.substr(11, 2), t.hour) ||
        !number(text.substr(14, 2), t.minute) || !number(text.substr(17, 2), t.second))
        return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60)
        return std::nullopt;
    return t;
}

// Accepts exactly one character, so an empty value or "true" gives no result, and parseRunRecord
// then refuses the whole record.
std::optional<bool> flag(std::string_view text)
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

} // namespace

std::string formatRunRecord(const RunRecord& record)
{
    const LocalDateTime& t = record.started;
    std::string folder;
    // The parser splits at line breaks, so one inside the folder would start a new line of the
    // record. A folder "A", line break, "armed=1" is written as "A armed=1".
    for (char c : record.folder)
        folder.push_back(c == '\n' || c == '\r' ? ' ' : c);
    return "folder=" + folder + "\nstarted=" + std::to_string(t.year) + "-" + twoDigits(t.month) + "-" +
           twoDigits(t.day) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) +
           "\narmed=" + (record.armed ? "1" : "0") + "\nended=" + (record.endedInOrder ? "1" : "0") + "\n";
}

// Reads the lines in any order and skips unknown keys and lines without "=". If a key is repeated,
// the last one counts, even when its value cannot be read.
std::optional<RunRecord> parseRunRecord(std::string_view text)
{
    RunRecord record;
    std::optional<LocalDateTime> started;
    std::optional<bool> armed;
    std::optional<bool> ended;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line break. The npos case needs its own branch: npos + 1
        // wraps to 0, and the loop would read the same text forever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Splits at the first "=", so "folder=a=b" keeps "a=b" as its value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (key == "folder")
            record.folder = std::string(value);
        else if (key == "started")
            started = parseMoment(value);
        else if (key == "armed")
            armed = flag(value);
        else if (key == "ended")
            ended = flag(value);
    }
    // A missing folder is tolerated and stays empty; the other three are required. Since ended is
    // written last, a record cut off before it is refused.
    if (!started || !armed || !ended)
        return std::nullopt;
    record.started = *started;
    record.armed = *armed;
    record.endedInOrder = *ended;
    return record;
}

// Only reads; the stored record stays as it was until begin. Whenever no whole record is found,
// m_previous keeps its defaults.
RunHistory::RunHistory(RunRecordStore* store, std::string folder, Warn warn) : m_store(store), m_warn(std::move(warn))
{
    m_record.folder = std::move(folder);
    if (!m_store)
        return;
    std::string error;
    const std::optional<std::string> bytes = m_store->read(error);
    // No bytes and no error text is treated as having no earlier record and passes silently.
    if (!bytes) {
        if (!error.empty() && m_warn)
            m_warn("cannot read the previous run's record: " + error);
        return;
    }
    const std::optional<RunRecord> record = parseRunRecord(*bytes);
    if (!record) {
        if (m_warn)
            m_warn("the previous run's record is not whole; taken as a plain start");
        return;
    }
    m_previous.crashed = !record->endedInOrder;
    m_previous.armed = record->armed;
    m_previous.started = record->started;
}

void RunHistory::begin(const LocalDateTime& now, bool armed)
{
    // Written at once, so the ended=0 mark is already stored if the run breaks off later.
    m_begun = true;
    m_record.started = now;
    m_record.armed = armed;
    m_record.endedInOrder = false;
    write();
}

void RunHistory::setArmed(bool armed)
{
    // An unchanged value costs no write, and after an orderly end the armed state stays as it was
    // then.
    if (!m_begun || m_record.armed == armed || m_record.endedInOrder)
        return;
    m_record.armed = armed;
    write();
}

void RunHistory::endedInOrder()
{
    if (!m_begun || m_record.endedInOrder)
        return;
    m_record.endedInOrder = true;
    write();
}

void RunHistory::write()
{
    if (!m_store)
        return;
    std::string error;
    if (m_store->write(formatRunRecord(m_record), error)) {
        // Success ends the outage: fail, fail, success, fail gives two warnings, for the first and
        // the last failure.
        m_warned = false;
        return;
    }
    // Said once per outage: the station runs on without its record.
    if (!m_warned && m_warn)
        m_warn("cannot keep the run record: " + error);
    m_warned = true;
}

} // namespace darvent

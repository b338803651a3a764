/*
 * Turns a folder of journal files into lines that can be filtered by time and text. refresh()
 * lists and dates the files; query() then picks some of them, load() splits each into stamped
 * lines and caches the result, and collect() keeps the lines that pass. parseStamp() is shared by
 * file names, matched in UTF-8, and line stamps, matched in Windows-1251, which is why two sets of
 * month and day names exist. Files are addressed by their position in the sorted list, so
 * refresh() must come before query(), and positions taken earlier lose their meaning after another
 * refresh().
 */
#include "core/journal/journal_archive.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/journal/event_journal.h"

namespace darvent {

namespace {

// These pieces are compared byte for byte, while the listing takes the suffix in any letter case.
// A file ending in ".LOG" is therefore listed but dated by its last write.
constexpr std::string_view kNamePrefix = "журнал от ";
constexpr std::string_view kNameMiddle = " создан в ";
constexpr std::string_view kNameSuffix = ".log";

// Lower case in Windows-1251: Latin A-Z, Cyrillic А-Я and Ё.
constexpr std::array<unsigned char, 256> makeLowerTable()
{
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 'a');
    // The small letters sit 0x20 above the capitals, so 0xC0 becomes 0xE0. Ё lies outside this
    // block and needs its own entry below.
    for (int c = 0xC0; c <= 0xDF; ++c)
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 0x20);
    table[0xA8] = 0xB8;
    return table;
}
constexpr std::array<unsigned char, 256> kLower = makeLowerTable();

// Maps one byte to one byte, so an offset into the result is also an offset into the input.
// collect() relies on this to use the same line bounds for both.
std::string lowered(std::string_view bytes)
{
    std::string out(bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char>(kLower[static_cast<unsigned char>(bytes[i])]);
    return out;
}

// Takes at most maxDigits digits and no sign or blanks: "1234" with a limit of 2 gives 12 and
// leaves pos on the 3. Without a digit, pos and value stay untouched.
bool readNumber(std::string_view text, std::size_t& pos, std::size_t maxDigits, int& value)
{
    std::size_t n = 0;
    int v = 0;
    while (n < maxDigits && pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') {
        v = v * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n == 0)
        return false;
    pos += n;
    value = v;
    return true;
}

// The longest name of the list that stands at text[pos...]; its index, or -1.
template <std::size_t N>
int readName(const std::array<std::string, N>& names, std::string_view text, std::size_t& pos)
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const std::string& name = names[i];
        // An empty name would match anywhere, so it is passed over. The length test keeps a name
        // that begins another from winning over the longer one.
        if (!name.empty() && name.size() > bestLength && text.substr(pos, name.size()) == name) {
            best = static_cast<int>(i);
            bestLength = name.size();
        }
    }
    // Without a match bestLength is still 0, so pos stays put and the caller can try a number at
    // the same place.
    pos += bestLength;
    return best;
}

// map changes the pattern's character, not the text's, because the text already holds the mapped
// form. On failure pos may have moved part of the way; parseStamp() passes its own copy, so its
// caller does not see that.
bool matchLiteral(std::string_view literal, std::string_view text, std::size_t& pos, char (*map)(char))
{
    for (char c : literal) {
        if (pos >= text.size() || text[pos] != (map ? map(c) : c))
            return false;
        ++pos;
    }
    return true;
}

// parseStamp() only limits the number of digits, so the ranges are checked here, once both the
// date and the time have been read.
bool valid(const LocalDateTime& t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

// The names come in as UTF-8, but line stamps are compared as raw file bytes, so the names must be
// converted before they can match.
template <std::size_t N>
std::array<std::string, N> inCodePage(const std::array<std::string, N>& names)
{
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i)
        out[i] = cp1251::fromUtf8(names[i]);
    return out;
}

// A line's stamp: "[<date>/<time>]" at its start, in the code page of the file.
std::optional<std::int64_t> lineTime(const RegionalFormats& formats, std::string_view line)
{
    std::size_t pos = 0;
    if (line.empty() || line[0] != '[')
        return std::nullopt;
    pos = 1;
    LocalDateTime t{};
    // Fields the patterns do not name keep these values, so a date format without a year still
    // yields a usable date.
    t.year = 2000;
    t.month = 1;
    t.day = 1;
    // The size test must come before line[pos], since a line cut off right after its date ends
    // exactly there.
    if (!parseStamp(formats.shortDate, formats, line, pos, t) || pos >= line.size() || line[pos] != '/')
        return std::nullopt;
    ++pos;
    if (!parseStamp(formats.longTime, formats, line, pos, t) || pos >= line.size() || line[pos] != ']' || !valid(t))
        return std::nullopt;
    return calendar::wallMilliseconds(t);
}

std::int64_t wallOf(const std::optional<LocalDateTime>& t, std::int64_t otherwise)
{
    return t ? calendar::wallMilliseconds(*t) : otherwise;
}

} // namespace

bool parseStamp(std::string_view pattern, const RegionalFormats& names, std::string_view text, std::size_t& pos,
                LocalDateTime& t, char (*literal)(char))
{
    // All matching moves this copy, and pos is set only at the very end, so a failed parse leaves
    // pos where it was. The fields of t are written along the way and may be partly changed on
    // failure; both callers in this file discard t then.
    std::size_t at = pos;
    bool pm = false;
    bool marker = false;
    bool twelveHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            std::string quoted;
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    // Inside quotes a doubled apostrophe stands for one, so 'o''clock' asks for
                    // o'clock in the text. A quote that is not closed runs to the end of the
                    // pattern.
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        quoted.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                quoted.push_back(pattern[i++]);
            }
            if (!matchLiteral(quoted, text, at, literal))
                return false;
            continue;
        }
        // The length of a run of equal letters selects the form: d and dd are numbers, ddd is a
        // short name, and four or more a full one.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        bool ok = true;
        switch (c) {
        case 'd':
            // A matched weekday name is only stepped over and sets nothing; the day itself has to
            // come from a d or dd elsewhere in the pattern.
            if (run <= 2)
                ok = readNumber(text, at, 2, t.day);
            else if (readName(run == 3 ? names.dayShortNames : names.dayNames, text, at) < 0)
                ok = readNumber(text, at, 2, t.day); // a name left empty is written as the day
            break;
        case 'M':
            if (run <= 2) {
                ok = readNumber(text, at, 2, t.month);
            } else {
                const int month = readName(run == 3 ? names.monthShortNames : names.monthNames, text, at);
                if (month >= 0)
                    t.month = month + 1;
                else
                    ok = readNumber(text, at, 2, t.month);
            }
            break;
        case 'y':
            // Two-digit years are placed in this century: 07 becomes 2007. Any other run length
            // reads up to four digits as they stand.
            ok = readNumber(text, at, run == 2 ? 2 : 4, t.year);
            if (ok && run == 2)
                t.year += 2000;
            break;
        case 'H':
            ok = readNumber(text, at, 2, t.hour);
            break;
        case 'h':
            ok = readNumber(text, at, 2, t.hour);
            twelveHour = true;
            break;
        case 'm':
            ok = readNumber(text, at, 2, t.minute);
            break;
        case 's':
            ok = readNumber(text, at, 2, t.second);
            break;
        case 'z':
            ok = readNumber(text, at, 3, t.millisecond);
            break;
        case 'A':
        case 'a': {
            const char second = c == 'A' ? 'P' : 'p';
            // The marker is A or AP, which is not a run of equal letters, so the count made above
            // is replaced here. Otherwise the P would be matched as a literal on the next pass.
            run = (i + 1 < pattern.size() && pattern[i + 1] == second) ? 2 : 1;
            if (!names.amText.empty() && text.substr(at, names.amText.size()) == names.amText) {
                at += names.amText.size();
            } else if (!names.pmText.empty() && text.substr(at, names.pmText.size()) == names.pmText) {
                at += names.pmText.size();
                pm = true;
            } else {
                ok = false;
            }
            marker = true;
            break;
        }
        case 't':
            break;
        default:
            // Separators and letters without a meaning of their own must appear in the text,
            // repeated as often as in the pattern.
            ok = matchLiteral(std::string(run, c), text, at, literal);
            break;
        }
        if (!ok)
            return false;
        i += run;
    }
    // Done after the loop because the marker may stand before or after the hour. The remainder
    // turns 12 into 0 first, so 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15. An hour read with
    // H is left alone.
    if (twelveHour && marker) {
        t.hour %= 12;
        if (pm)
            t.hour += 12;
    }
    pos = at;
    return true;
}

std::optional<LocalDateTime> journalNameTime(const RegionalFormats& formats, std::string_view name)
{
    std::size_t pos = 0;
    if (name.substr(0, kNamePrefix.size()) != kNamePrefix)
        return std::nullopt;
    pos = kNamePrefix.size();
    LocalDateTime t{};
    t.year = 2000;
    t.month = 1;
    t.day = 1;
    if (!parseStamp(formats.shortDate, formats, name, pos, t, journalNameCharacter) ||
        name.substr(pos, kNameMiddle.size()) != kNameMiddle)
        return std::nullopt;
    pos += kNameMiddle.size();
    // What follows the time must be exactly the suffix, so a copy with words added to its name
    // counts as undated and refresh() falls back to its last write.
    if (!parseStamp(formats.longTime, formats, name, pos, t, journalNameCharacter) || name.substr(pos) != kNameSuffix ||
        !valid(t))
        return std::nullopt;
    return t;
}

JournalArchive::JournalArchive(JournalArchiveSource source) : m_source(std::move(source))
{
    // Read from m_source, since the parameter has been moved from. The reader inside it is held by
    // reference and must outlive the archive.
    m_lineFormats = m_source.formats;
    m_lineFormats.monthNames = inCodePage(m_source.formats.monthNames);
    m_lineFormats.monthShortNames = inCodePage(m_source.formats.monthShortNames);
    m_lineFormats.dayNames = inCodePage(m_source.formats.dayNames);
    m_lineFormats.dayShortNames = inCodePage(m_source.formats.dayShortNames);
    m_lineFormats.amText = cp1251::fromUtf8(m_source.formats.amText);
    m_lineFormats.pmText = cp1251::fromUtf8(m_source.formats.pmText);
}

void JournalArchive::refresh()
{
    m_files.clear();
    for (JournalReaderEntry& entry : m_source.reader.list(m_source.folder, kNameSuffix)) {
        ArchiveFile file;
        // The name has to be parsed before it is moved into the file record below.
        const std::optional<LocalDateTime> named = journalNameTime(m_source.formats, entry.name);
        file.datedByName = named.has_value();
        file.created = named.value_or(entry.lastWrite);
        file.lastWrite = entry.lastWrite;
        file.size = entry.size;
        file.name = std::move(entry.name);
        m_files.push_back(std::move(file));
    }
    // Newest first; files of one second by name, so the order does not depend on the listing.
    std::sort(m_files.begin(), m_files.end(), [](const ArchiveFile& a, const ArchiveFile& b) {
        const std::int64_t ta = calendar::wallMilliseconds(a.created);
        const std::int64_t tb = calendar::wallMilliseconds(b.created);
        return ta != tb ? ta > tb : a.name > b.name;
    });
    // Files gone from the folder are not kept.
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        // The cache is keyed by name because positions in m_files shift between refreshes. erase()
        // returns the next entry, which keeps the loop going after a removal.
        const bool listed =
            std::any_of(m_files.begin(), m_files.end(), [&](const ArchiveFile& f) { return f.name == it->first; });
        it = listed ? std::next(it) : m_loaded.erase(it);
    }
}

std::string JournalArchive::caption(const LocalDateTime& t) const
{
    return m_source.formats.date(t) + " " + m_source.formats.time(t);
}

// The index must be within m_files. The returned pointer stays good while other files are loaded,
// as map entries do not move, but ends when this entry is replaced or erased.
const JournalArchive::Loaded* JournalArchive::load(std::size_t index, std::string& error)
{
    const ArchiveFile& file = m_files[index];
    auto found = m_loaded.find(file.name);
    // Compared with the last listing, not with the disk, so lines added to a cached file show up
    // only after refresh() has seen its new size or time.
    if (found != m_loaded.end() && found->second.size == file.size && found->second.lastWrite == file.lastWrite)
        return &found->second;
    Loaded loaded;
    if (!m_source.reader.read(m_source.folder + "/" + file.name, loaded.bytes, error)) {
        m_loaded.erase(file.name);
        return nullptr;
    }
    // Offsets are 32-bit: a journal of 4 GiB is not a journal.
    if (loaded.bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "файл слишком велик";
        return nullptr;
    }
    // The listed size is stored rather than the number of bytes read. A file that grew between
    // listing and reading then differs at the next refresh and is read again.
    loaded.size = file.size;
    loaded.lastWrite = file.lastWrite;
    loaded.lowered = lowered(loaded.bytes);
    const std::string_view bytes = loaded.bytes;
    const std::int64_t fileTime = calendar::wallMilliseconds(file.created);
    // Lines before the first stamp get the file's creation time.
    std::int64_t previous = fileTime;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // For "ab\r\ncd" the bounds are 0 to 2 and 4 to 6: the line end is left out, and a last
        // line without one still counts. A final line feed adds no empty line.
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        const std::string_view line = bytes.substr(start, stop - start);
        // A line without a stamp (written by hand, or cut by a full disk) belongs to the
        // moment of the line before it.
        const std::int64_t time = lineTime(m_lineFormats, line).value_or(previous);
        previous = time;
        loaded.starts.push_back(static_cast<std::uint32_t>(start));
        loaded.ends.push_back(static_cast<std::uint32_t>(stop));
        loaded.times.push_back(time);
        start = next;
    }
    auto [it, inserted] = m_loaded.insert_or_assign(file.name, std::move(loaded));
    (void)inserted;
    return &it->second;
}

void JournalArchive::collect(std::size_t index, const Loaded& file, const std::string& needle, std::int64_t from,
                             std::int64_t to, ArchiveResult& out) const
{
    const std::string_view lower = file.lowered;
    for (std::size_t n = 0; n < file.starts.size(); ++n) {
        const std::int64_t time = file.times[n];
        // Skips instead of stopping, because nothing guarantees that times rise through a file.
        if (time < from || time > to)
            continue;
        const std::string_view line = lower.substr(file.starts[n], file.ends[n] - file.starts[n]);
        if (!needle.empty() && line.find(needle) == std::string_view::npos)
            continue;
        // The search ran on the lower-case copy; the text shown comes from the original bytes, so
        // its letter case is kept. Only lines that pass are converted to UTF-8.
        out.lines.push_back(ArchiveLine{
            calendar::fromWallMilliseconds(time), static_cast<std::uint32_t>(index),
            cp1251::toUtf8(std::string_view(file.bytes).substr(file.starts[n], file.ends[n] - file.starts[n]))});
    }
}

ArchiveResult JournalArchive::query(const ArchiveQuery& query)
{
    ArchiveResult result;
    // The filter text goes through the same code page and lower-case table as the files, so a
    // plain byte search is enough.
    const std::string needle = lowered(cp1251::fromUtf8(query.text));
    // A missing bound becomes the lowest or highest possible value, which lets collect() compare
    // without asking whether a bound was given.
    const std::int64_t from = wallOf(query.from, std::numeric_limits<std::int64_t>::min());
    const std::int64_t to = wallOf(query.to, std::numeric_limits<std::int64_t>::max());
    std::vector<std::size_t> chosen;
    if (query.allFiles) {
        // Oldest file first. A file holds lines from its creation to its last write, so
        // files wholly outside the range are not read at all.
        for (std::size_t i = m_files.size(); i-- > 0;) {
            const ArchiveFile& f = m_files[i];
            // A file not dated by its name is never skipped, since its creation time is only its
            // last write and its lines may be older.
            if (calendar::wallMilliseconds(f.lastWrite) < from && f.datedByName)
                continue;
            if (f.datedByName && calendar::wallMilliseconds(f.created) > to)
                continue;
            chosen.push_back(i);
        }
    } else if (query.file >= 0 && static_cast<std::size_t>(query.file) < m_files.size()) {
        chosen.push_back(static_cast<std::size_t>(query.file));
    }
    for (std::size_t index : chosen) {
        std::string error;
        const Loaded* file = load(index, error);
        if (!file) {
            // One unreadable file is reported with its reason and the others are still searched.
            result.unreadable.push_back(m_files[index].name + ": " + error);
            continue;
        }
        ++result.filesRead;
        collect(index, *file, needle, from, to, result);
    }
    return result;
}

std::vector<std::string> JournalArchive::exportHeading(const ArchiveQuery& query, const ArchiveResult& result) const
{
    std::vector<std::string> heading;
    heading.push_back(std::string(archive_texts::kExportHeading) + ": " + m_source.folder);
    // The index is looked up in the present list, so the heading has to be made before a refresh()
    // reorders the files the query was run on.
    if (!query.allFiles && query.file >= 0 && static_cast<std::size_t>(query.file) < m_files.size())
        heading.push_back("Журнал: " + m_files[static_cast<std::size_t>(query.file)].name);
    else
        heading.push_back("Все журналы");
    if (query.from || query.to)
        heading.push_back("Период: с " + (query.from ? caption(*query.from) : std::string("начала")) + " по " +
                          (query.to ? caption(*query.to) : std::string("конец")));
    if (!query.text.empty())
        heading.push_back("Текст: " + query.text);
    heading.push_back("Строк: " + std::to_string(result.lines.size()));
    return heading;
}

std::string JournalArchive::exportText(const ArchiveQuery& query, const ArchiveResult& result) const
{
    std::string out;
    for (const std::string& line : exportHeading(query, result))
        out += line + "\n";
    out += "\n";
    for (const ArchiveLine& line : result.lines) {
        out += line.text;
        out += '\n';
    }
    return out;
}

bool JournalArchive::insideFolder(std::string_view path, std::string_view folder)
{
    // Trailing slashes go so that the character after the folder's name can be tested below; a
    // lone "/" is kept as the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    if (folder.empty())
        return false;
    if (path.substr(0, folder.size()) != folder)
        return false;
    // The slash test keeps "/a/bc" from counting as inside "/a/b". The root needs its own case,
    // because its slash is already part of the matched prefix.
    return path.size() == folder.size() || path[folder.size()] == '/' || folder == "/";
}

} // namespace darvent

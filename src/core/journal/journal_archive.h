// The journal archive the operator browses: every journal file of the folder, newest first
// and dated by its name; a file's lines decoded from Windows-1251; a text filter and a date
// and time range, in one file or across all of them; and the text of what is shown, for an
// export. It only reads the folder: nothing here can change a journal.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/local_date_time.h"
#include "core/common/regional_formats.h"
#include "core/journal/journal_reader.h"

namespace darvent {

namespace archive_texts {
inline constexpr const char* kWindowTitle = "Архив журналов";
inline constexpr const char* kExportHeading = "Архив журналов";
} // namespace archive_texts

// Where the journals are and how their names and lines were dated.
struct JournalArchiveSource {
    const JournalReader& reader;
    std::string folder;
    RegionalFormats formats;
};

struct ArchiveFile {
    std::string name;
    // From the name; a file whose name carries no date the station wrote is dated by its
    // last write.
    LocalDateTime created;
    bool datedByName = false;
    LocalDateTime lastWrite;
    std::uint64_t size = 0;
};

struct ArchiveLine {
    LocalDateTime time; // the line's own stamp, else the creation of its file
    std::uint32_t file; // index into files()
    std::string text;   // UTF-8
};

struct ArchiveQuery {
    std::string text; // UTF-8, letter case aside; empty matches every line
    // Inclusive bounds on a line's time.
    std::optional<LocalDateTime> from;
    std::optional<LocalDateTime> to;
    // Every file, else only the file at index file (nothing when there is none).
    bool allFiles = false;
    int file = -1;
};

struct ArchiveResult {
    std::vector<ArchiveLine> lines; // file by file from the oldest file, each in its order
    std::size_t filesRead = 0;
    std::vector<std::string> unreadable; // "name: reason"
};

class JournalArchive {
public:
    explicit JournalArchive(JournalArchiveSource source);

    // Lists the folder again: names, sizes and times, no contents.
    void refresh();
    const std::vector<ArchiveFile>& files() const { return m_files; }
    const std::string& folder() const { return m_source.folder; }
    // The date and time of a file or line as the operator's formats write them.
    std::string caption(const LocalDateTime& t) const;

    // The lines the query selects. Files are read once and kept while their size and last
    // write stay the same, so a new filter reads nothing again.
    ArchiveResult query(const ArchiveQuery& query);

    // What a query shows, as UTF-8 text with LF line ends: a heading that names the folder,
    // the file or range and the filter, then the lines.
    std::string exportText(const ArchiveQuery& query, const ArchiveResult& result) const;
    // The heading alone, one line per entry.
    std::vector<std::string> exportHeading(const ArchiveQuery& query, const ArchiveResult& result) const;

    // True when path lies in folder or is folder itself (both absolute and canonical): an
    // export is never written among the journals.
    static bool insideFolder(std::string_view path, std::string_view folder);

private:
    struct Loaded {
        std::uint64_t size = 0;
        LocalDateTime lastWrite;
        std::string bytes;   // as on disk, Windows-1251
        std::string lowered; // the same bytes in lower case, for the filter
        std::vector<std::uint32_t> starts;
        std::vector<std::uint32_t> ends;
        std::vector<std::int64_t> times; // wall milliseconds of each line
    };

    const Loaded* load(std::size_t index, std::string& error);
    void collect(std::size_t index, const Loaded& file, const std::string& needle, std::int64_t from, std::int64_t to,
                 ArchiveResult& out) const;

    JournalArchiveSource m_source;
    std::vector<ArchiveFile> m_files;
    std::map<std::string, Loaded> m_loaded;
    // The names of the formats in the code page of the journal lines.
    RegionalFormats m_lineFormats;
};

// Reads a date or time written with a pattern of RegionalFormats (numbers and the names it
// holds) at text[pos...]; on success pos is past it and the fields it names are set. A
// literal of the pattern must stand as it is, after literal() made it what the text holds.
bool parseStamp(std::string_view pattern, const RegionalFormats& names, std::string_view text, std::size_t& pos,
                LocalDateTime& t, char (*literal)(char) = nullptr);

// The date and time in a journal's file name, as the journal names its files.
std::optional<LocalDateTime> journalNameTime(const RegionalFormats& formats, std::string_view name);

} // namespace darvent

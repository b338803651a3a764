// Read-only access to the journal folder for the archive browser: the journal files with
// their sizes and last-write times, and a whole file's bytes. It has no way to change a
// file, so the browser cannot write into the folder the station journals to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/local_date_time.h"

namespace darvent {

struct JournalReaderEntry {
    std::string name;        // within the folder
    LocalDateTime lastWrite; // local wall-clock time
    std::uint64_t size = 0;
};

class JournalReader {
public:
    virtual ~JournalReader() = default;
    // Regular files of the folder whose name ends in suffix (letter case aside); an absent
    // or unreadable folder lists nothing.
    virtual std::vector<JournalReaderEntry> list(const std::string& folder, std::string_view suffix) const = 0;
    // The whole file into bytes; false with the file layer's reason in error.
    virtual bool read(const std::string& path, std::string& bytes, std::string& error) const = 0;
};

// The real folder through POSIX calls.
std::unique_ptr<JournalReader> makePosixJournalReader();

} // namespace darvent

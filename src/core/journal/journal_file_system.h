// What the journal needs of the file system: a folder, files created empty and written
// line by line, the listing of journal files with their last-write times, and deletion.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/clock.h"

namespace darvent {

// An open journal file; closing it is destroying it.
class JournalFile {
public:
    virtual ~JournalFile() = default;
    // Writes all bytes at the end of the file and hands them to the operating system before
    // returning, so a crash of the program afterwards loses nothing. False on failure.
    virtual bool append(std::string_view bytes) = 0;
};

struct JournalFolderEntry {
    std::string name;        // within the folder
    LocalDateTime lastWrite; // local wall-clock time, as the file system reports it
};

class JournalFileSystem {
public:
    virtual ~JournalFileSystem() = default;
    virtual bool directoryExists(const std::string& path) const = 0;
    // Creates the folder (not its parents); false when it cannot.
    virtual bool createDirectory(const std::string& path) = 0;
    // Creates the file, or empties the existing one, open for writing. On failure: nullptr
    // and the file layer's reason in error.
    virtual std::unique_ptr<JournalFile> create(const std::string& path, std::string& error) = 0;
    // Every entry of the folder whose name ends in suffix (letter case aside), whatever
    // kind of entry it is.
    virtual std::vector<JournalFolderEntry> list(const std::string& folder, std::string_view suffix) const = 0;
    // Deletes a file (never a folder); false when it cannot. A read-only file (no write
    // permission for anyone) stays, as it does on Windows: that is how a journal is kept.
    virtual bool remove(const std::string& path) = 0;
};

// The real file system through POSIX calls.
std::unique_ptr<JournalFileSystem> makePosixJournalFileSystem();

} // namespace darvent

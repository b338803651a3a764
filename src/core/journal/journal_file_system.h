// What the journal needs of the file system: a folder, files created empty and written
// line by line, the listing of journal files with their last-write times, and deletion.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/clock.h"

namespace darvent {

// Why the file layer refused: the causes an operator can act on have their own kind, the
// rest keep the system's own words.
enum class JournalFault {
    NoSpace,        // the disk is full
    QuotaExceeded,  // the user's disk quota is used up
    ReadOnly,       // the file system is mounted read-only
    NoPermission,   // the folder or file may not be written by this user
    DeviceError,    // the device reported an input/output error
    Other,
};

struct JournalError {
    JournalFault fault = JournalFault::Other;
    std::string detail; // the system's description, as strerror gives it
    friend bool operator==(const JournalError&, const JournalError&) = default;
};

// The reason as the operator reads it, e.g. "нет места на диске"; a cause without a kind of
// its own is named generically with the system's words in brackets.
std::string journalErrorText(const JournalError& error);

// An open journal file; closing it is destroying it.
class JournalFile {
public:
    virtual ~JournalFile() = default;
    // Writes all bytes at the end of the file and hands them to the operating system before
    // returning, so a crash of the program afterwards loses nothing. All or nothing: on
    // failure the file is as it was before the call (a full disk that took part of the
    // bytes has them taken back), so the caller may retry the same bytes later without
    // tearing or repeating a line. The reason on failure, nothing on success.
    virtual std::optional<JournalError> append(std::string_view bytes) = 0;
};

struct JournalFolderEntry {
    std::string name;        // within the folder
    LocalDateTime lastWrite; // local wall-clock time, as the file system reports it
};

class JournalFileSystem {
public:
    virtual ~JournalFileSystem() = default;
    virtual bool directoryExists(const std::string& path) const = 0;
    // Creates the folder (not its parents); the reason when it cannot.
    virtual std::optional<JournalError> createDirectory(const std::string& path) = 0;
    // Creates the file, or empties the existing one, open for writing. On failure: nullptr
    // and the file layer's reason in error.
    virtual std::unique_ptr<JournalFile> create(const std::string& path, JournalError& error) = 0;
    // Every entry of the folder whose name ends in suffix (letter case aside), whatever
    // kind of entry it is.
    virtual std::vector<JournalFolderEntry> list(const std::string& folder, std::string_view suffix) const = 0;
    // Deletes a file (never a folder); false when it cannot. A read-only file (no write
    // permission for anyone) stays, as it does on Windows: that is how a journal is kept.
    virtual bool remove(const std::string& path) = 0;
};

// The real file system through POSIX calls.
std::unique_ptr<JournalFileSystem> makePosixJournalFileSystem();
// The kind of an errno value as the POSIX file layer reports it, with strerror's words.
JournalError journalErrorFromErrno(int errnoValue);

} // namespace darvent

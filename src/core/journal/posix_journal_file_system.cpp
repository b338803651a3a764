// The journal's file system on POSIX: open/write/unlink and lstat on a folder listing; the
// archive's read-only view of the same folder.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/journal/journal_file_system.h"
#include "core/journal/journal_reader.h"

namespace darvent {

namespace {

class PosixJournalFile final : public JournalFile {
public:
    explicit PosixJournalFile(int fd) : m_fd(fd) {}
    ~PosixJournalFile() override { ::close(m_fd); }
    PosixJournalFile(const PosixJournalFile&) = delete;
    PosixJournalFile& operator=(const PosixJournalFile&) = delete;

    std::optional<JournalError> append(std::string_view bytes) override
    {
        // No user-space buffer: once write() returns, the bytes belong to the kernel.
        // Bytes that do not fit (a full disk takes part of them, then refuses the rest) are
        // taken back whole, so the file holds only whole lines and the caller may offer the
        // same bytes again later without tearing or repeating a line.
        const off_t start = ::lseek(m_fd, 0, SEEK_END);
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A regular file takes at least one byte or says why; nothing taken and no
                // reason is a device fault.
                const int cause = written < 0 ? errno : EIO;
                if (start >= 0) {
                    [[maybe_unused]] const int ignored = ::ftruncate(m_fd, start);
                }
                return journalErrorFromErrno(cause);
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return std::nullopt;
    }

private:
    int m_fd;
};

bool endsWithNoCase(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    name = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char a = name[i];
        char b = suffix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Calls visit(name, path) for every entry of the folder whose name ends in suffix (letter
// case aside); an absent or unreadable folder has none.
template <class Visit>
void forEachNamed(const std::string& folder, std::string_view suffix, Visit visit)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (endsWithNoCase(name, suffix))
            visit(name, it->path().string());
    }
}

// A file time (seconds and nanoseconds since the epoch) as the local wall-clock time.
LocalDateTime localTime(time_t seconds, long nanoseconds)
{
    struct tm parts {};
    localtime_r(&seconds, &parts);
    return LocalDateTime{parts.tm_year + 1900,
                         parts.tm_mon + 1,
                         parts.tm_mday,
                         parts.tm_hour,
                         parts.tm_min,
                         parts.tm_sec,
                         static_cast<int>(nanoseconds / 1'000'000)};
}

class PosixJournalFileSystem final : public JournalFileSystem {
public:
    bool directoryExists(const std::string& path) const override
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::optional<JournalError> createDirectory(const std::string& path) override
    {
        if (::mkdir(path.c_str(), 0777) == 0)
            return std::nullopt;
        return journalErrorFromErrno(errno);
    }

    std::unique_ptr<JournalFile> create(const std::string& path, JournalError& error) override
    {
        // Appending mode: should another station empty the same file (two starts in one
        // second), this one goes on writing at the new end instead of leaving a hole.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = journalErrorFromErrno(errno);
            return nullptr;
        }
        return std::make_unique<PosixJournalFile>(fd);
    }

    std::vector<JournalFolderEntry> list(const std::string& folder, std::string_view suffix) const override
    {
        std::vector<JournalFolderEntry> entries;
        forEachNamed(folder, suffix, [&](const std::string& name, const std::string& path) {
            // The entry itself, not what a link points to.
            struct stat info {};
            if (::lstat(path.c_str(), &info) == 0)
                entries.push_back({name, localTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec)});
        });
        return entries;
    }

    bool remove(const std::string& path) override
    {
        // unlink() ignores the file's own mode, but an operator keeps a journal by taking its
        // write permission away, as the read-only attribute keeps it from DeleteFile on
        // Windows. Read-only is the mode with no write bit at all, the way Wine and
        // "chmod a-w" see it; the mode, not access(), so the rule holds for root too.
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            return false;
        if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return false;
        return ::unlink(path.c_str()) == 0;
    }
};

class PosixJournalReader final : public JournalReader {
public:
    std::vector<JournalReaderEntry> list(const std::string& folder, std::string_view suffix) const override
    {
        std::vector<JournalReaderEntry> entries;
        forEachNamed(folder, suffix, [&](const std::string& name, const std::string& path) {
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                entries.push_back({name, localTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec),
                                   static_cast<std::uint64_t>(info.st_size)});
        });
        return entries;
    }

    bool read(const std::string& path, std::string& bytes, std::string& error) const override
    {
        // Read-only and non-blocking on open, so a FIFO planted in the folder cannot hang
        // the window.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        bytes.clear();
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
            bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                error = std::strerror(errno);
                ::close(fd);
                return false;
            }
            if (got == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        return true;
    }
};

} // namespace

std::unique_ptr<JournalReader> makePosixJournalReader() { return std::make_unique<PosixJournalReader>(); }

std::unique_ptr<JournalFileSystem> makePosixJournalFileSystem() { return std::make_unique<PosixJournalFileSystem>(); }

JournalError journalErrorFromErrno(int errnoValue)
{
    JournalFault fault = JournalFault::Other;
    switch (errnoValue) {
    case ENOSPC:
        fault = JournalFault::NoSpace;
        break;
    case EDQUOT:
        fault = JournalFault::QuotaExceeded;
        break;
    case EROFS:
        fault = JournalFault::ReadOnly;
        break;
    case EACCES:
    case EPERM:
        fault = JournalFault::NoPermission;
        break;
    case EIO:
        fault = JournalFault::DeviceError;
        break;
    default:
        break;
    }
    return JournalError{fault, std::strerror(errnoValue)};
}

} // namespace darvent

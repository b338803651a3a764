/*
 * Derives a per-station state folder from the environment and the station's own path, creates it,
 * and reads and replaces small files in it. stationStateFolder only computes a name;
 * makeStateFolder has to run before writeFileAtomically, which does not create folders. Failures
 * come back as a false or empty result with a text in error, and error is not cleared on success,
 * so callers pass in an empty string.
 */
#include "platform/state/state_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace darvent {

namespace {

constexpr std::size_t kMaxNameLength = 200;

std::string reason(int error) { return std::strerror(error); }

// The hyphen is missing here because it joins path parts, and the backslash because it starts an
// escape. A dot is escaped only as the very first character, which keeps the result from being a
// hidden name.
bool plain(unsigned char c, bool first)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
        return true;
    return c == '.' && !first;
}

std::string hex2(unsigned char c)
{
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    return text;
}

// FNV-1a, 64 bits: only to keep a cut name apart from other cut names.
std::uint64_t fnv1a(const std::string& text)
{
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// The folder is what precedes the last slash: "a/b" gives "a", "/b" gives "/" and "b" gives ".".
bool syncFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL means the file system cannot sync a folder, which is not counted as a failure. errno
    // is looked at only when fsync has failed.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

} // namespace

std::string escapedFolderName(const std::string& absolutePath)
{
    // Separators at either end and doubled ones say nothing about which folder is meant.
    std::vector<std::string> parts;
    std::string part;
    for (char c : absolutePath) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    // No other path gives this name, since a hyphen inside a part is escaped and a joining one has
    // text on both sides.
    if (parts.empty())
        return "-";
    // For example "/home/my-user//.cfg" becomes "home-my\x2duser-.cfg".
    std::string name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            name += '-';
        for (std::size_t k = 0; k < parts[i].size(); ++k) {
            const auto c = static_cast<unsigned char>(parts[i][k]);
            name += plain(c, i == 0 && k == 0) ? std::string(1, static_cast<char>(c)) : hex2(c);
        }
    }
    if (name.size() > kMaxNameLength) {
        char tail[24];
        std::snprintf(tail, sizeof tail, "-%016llx", static_cast<unsigned long long>(fnv1a(absolutePath)));
        // The tail is a hyphen and 16 hex digits, so the first 183 characters stay and the result
        // is exactly 200 long.
        name = name.substr(0, kMaxNameLength - std::strlen(tail)) + tail;
    }
    return name;
}

std::optional<std::string> stationStateFolder(const std::string& stationFolder)
{
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over like an unset one, as it would depend on the working
    // directory.
    if (state && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
            return std::nullopt;
        base = std::string(home) + "/.local/state";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/darvent-station/" + escapedFolderName(stationFolder);
}

bool makeStateFolder(const std::string& folder, std::string& error)
{
    std::string path;
    std::size_t pos = 0;
    // Each pass makes one longer prefix: "/a/b" skips the empty one before the first slash, then
    // makes "/a" and "/a/b".
    while (pos <= folder.size()) {
        const std::size_t next = folder.find('/', pos);
        const std::size_t end = next == std::string::npos ? folder.size() : next;
        path = folder.substr(0, end);
        pos = end + 1;
        if (path.empty())
            continue;
        // EEXIST is also what a regular file of that name gives, so the stat after the loop
        // decides whether the result is a folder.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            error = path + ": " + reason(errno);
            return false;
        }
        if (next == std::string::npos)
            break;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder + ": " + (errno ? reason(errno) : std::string("not a folder"));
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error)
{
    // The temporary file sits beside the target because rename cannot cross file systems, and the
    // process id keeps two processes from sharing one.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = temporary + ": " + reason(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Treating a write of nothing as a full disk keeps the loop from spinning without
        // progress.
        if (n <= 0) {
            // The text is built before close and unlink, which may change errno.
            error = temporary + ": " + reason(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents must be on disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    if (::fsync(fd) != 0) {
        error = temporary + ": " + reason(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = temporary + ": " + reason(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + reason(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is on disk only once the folder is.
    syncFolderOf(path);
    return true;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes, std::string& error)
{
    // O_NONBLOCK keeps a FIFO at this path from blocking the open, and O_NOFOLLOW refuses a
    // symbolic link as the last component.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            error = path + ": " + reason(errno);
        return std::nullopt;
    }
    struct stat info {};
    // Checking the open descriptor, not the path, means the file examined is the one read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > maxBytes) {
        error = path + ": not a small regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = path + ": " + reason(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // If the file shrank after fstat, the loop stopped early and the unused zero bytes are cut off
    // here.
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

} // namespace darvent

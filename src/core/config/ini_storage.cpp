#include "core/config/ini_storage.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace darvent {
namespace {

namespace fs = std::filesystem;

// A link is followed, so the file it names is replaced and the link stays.
fs::path target(const std::string& path)
{
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_symlink(p, ec)) {
        const fs::path resolved = fs::canonical(p, ec);
        if (!ec)
            return resolved;
    }
    return p;
}

fs::path folderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

// Read-only in the operator's sense: no write permission for anyone, or none for us. The
// mode test also holds when the station runs with privileges that would ignore it.
bool writableEntry(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(p.c_str(), W_OK) == 0;
}

bool writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool DiskIniStorage::exists(const std::string& path) const
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> DiskIniStorage::read(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool DiskIniStorage::writable(const std::string& path) const
{
    const fs::path p = target(path);
    std::error_code ec;
    if (fs::exists(p, ec) && (!fs::is_regular_file(p, ec) || !writableEntry(p)))
        return false;
    const fs::path folder = folderOf(p);
    return fs::is_directory(folder, ec) && writableEntry(folder);
}

bool DiskIniStorage::replace(const std::string& path, const std::string& bytes)
{
    if (!writable(path))
        return false;
    const fs::path p = target(path);
    struct stat old {};
    const bool hadFile = ::stat(p.c_str(), &old) == 0;

    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = p.string() + ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = writeAll(fd, bytes);
    if (ok && hadFile) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        // Ownership follows when the station may give it; otherwise the file is ours.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), p.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace darvent

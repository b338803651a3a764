#include "core/config/ini_storage.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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
StorageOutcome writableEntry(const fs::path& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return StorageOutcome::failed(DiskIniStorage::reasonOf(errno));
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return StorageOutcome::failed(DiskIniStorage::reasonOf(EACCES));
    if (::access(p.c_str(), W_OK) != 0)
        return StorageOutcome::failed(DiskIniStorage::reasonOf(errno));
    return StorageOutcome::done();
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

std::string notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "это папка, а не файл";
    if (S_ISFIFO(mode))
        return "это канал (FIFO), а не файл";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "это устройство, а не файл";
    if (S_ISSOCK(mode))
        return "это сокет, а не файл";
    return "это не обычный файл";
}

std::string tooLarge()
{
    return "файл больше " + std::to_string(kMaxSettingsFileBytes / (1024 * 1024)) + " МиБ — это не файл настроек";
}

} // namespace

std::string DiskIniStorage::reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "нет места на диске";
    case EACCES:
    case EPERM:
        return "нет прав на запись";
    case EROFS:
        return "файловая система только для чтения";
    case ENOENT:
    case ENOTDIR:
        return "папка не существует";
    case EISDIR:
        return "это папка, а не файл";
    case EIO:
        return "ошибка ввода-вывода на диске";
    case EFBIG:
        return "файл слишком велик для этой файловой системы";
    case EMFILE:
    case ENFILE:
        return "открыто слишком много файлов";
    default:
        return "системная ошибка " + std::to_string(error) + " (" + std::strerror(error) + ")";
    }
}

bool DiskIniStorage::exists(const std::string& path) const
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

IniRead DiskIniStorage::readFile(const std::string& path) const
{
    // Without blocking: a pipe of that name would otherwise hold the station until another
    // program writes to it. What the open gives is then judged by the open file itself, so a
    // name swapped between a look and the open changes nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return {std::nullopt, "файл не найден"};
        if (error == EACCES || error == EPERM)
            return {std::nullopt, "нет прав на чтение"};
        return {std::nullopt, reasonOf(error)};
    }
    IniRead result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        result.failure = reasonOf(errno);
    } else if (!S_ISREG(st.st_mode)) {
        result.failure = notAFile(st.st_mode);
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxSettingsFileBytes) {
        result.failure = tooLarge();
    } else {
        // Never more than the bound, even from a file that grows while it is read.
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(st.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result.failure = reasonOf(errno);
                break;
            }
            if (n == 0) {
                result.bytes = std::move(bytes);
                break;
            }
            if (bytes.size() + static_cast<std::size_t>(n) > kMaxSettingsFileBytes) {
                result.failure = tooLarge();
                break;
            }
            bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return result;
}

StorageOutcome DiskIniStorage::writable(const std::string& path) const
{
    const fs::path p = target(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return StorageOutcome::failed(notAFile(st.st_mode));
        if (auto file = writableEntry(p); !file)
            return file;
    }
    const fs::path folder = folderOf(p);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        return StorageOutcome::failed(reasonOf(ENOENT));
    return writableEntry(folder);
}

StorageOutcome DiskIniStorage::replace(const std::string& path, const std::string& bytes)
{
    if (auto can = writable(path); !can)
        return can;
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
            return StorageOutcome::failed(reasonOf(errno));
    }
    if (fd < 0)
        return StorageOutcome::failed(reasonOf(EEXIST));

    int error = writeAll(fd, bytes);
    if (error == 0 && hadFile) {
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            error = errno;
        // Ownership follows when the station may give it; otherwise the file is ours.
        [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), p.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return StorageOutcome::failed(reasonOf(error));
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folderOf(p).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return StorageOutcome::done();
}

} // namespace darvent

// Where settings files are read from and written to. A file is always replaced as a whole:
// the new text goes into a temporary file in the same folder, which is then renamed over
// the old one, so a crash, a full disk or a failing write never leaves a truncated file.
// What cannot be read or written says why, in the operator's words.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace darvent {

// The longest settings file the station reads. A real Config.ini is about 100 KiB; anything
// beyond this is not a settings file (a device, a log put in its place) and is refused
// rather than read into memory.
inline constexpr std::size_t kMaxSettingsFileBytes = 4 * 1024 * 1024;

// A read: the whole file, or why there is none (Russian, for a box).
struct IniRead {
    std::optional<std::string> bytes;
    std::string failure;
};

// A check or a write: done, or why not (Russian, for a box).
struct StorageOutcome {
    std::string failure;
    bool ok() const { return failure.empty(); }
    explicit operator bool() const { return ok(); }
    static StorageOutcome done() { return {}; }
    static StorageOutcome failed(std::string why) { return {std::move(why)}; }
};

class IniStorage {
public:
    virtual ~IniStorage() = default;
    // A regular file is there (a folder, a device or a pipe of that name is not a file).
    virtual bool exists(const std::string& path) const = 0;
    // The whole file, or why it cannot be read: absent, not a regular file, larger than
    // kMaxSettingsFileBytes, no permission. Never blocks on a pipe or a device.
    virtual IniRead readFile(const std::string& path) const = 0;
    // The whole file, or nothing when it is absent or cannot be read.
    std::optional<std::string> read(const std::string& path) const { return readFile(path).bytes; }
    // Whether the file may be replaced; otherwise why not: a read-only file or folder, a
    // read-only file system, a folder that does not exist, a name taken by a folder.
    virtual StorageOutcome writable(const std::string& path) const = 0;
    // Replaces the file with the bytes, keeping the old file's permissions. When anything
    // fails the old file is exactly as it was, and the outcome says why.
    virtual StorageOutcome replace(const std::string& path, const std::string& bytes) = 0;
};

// Files on the local disk.
class DiskIniStorage final : public IniStorage {
public:
    bool exists(const std::string& path) const override;
    IniRead readFile(const std::string& path) const override;
    StorageOutcome writable(const std::string& path) const override;
    StorageOutcome replace(const std::string& path, const std::string& bytes) override;

    // A system error as the operator reads it ("нет места на диске", "нет прав на запись").
    static std::string reasonOf(int error);
};

} // namespace darvent

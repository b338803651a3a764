// Where settings files are read from and written to. A file is always replaced as a whole:
// the new text goes into a temporary file in the same folder, which is then renamed over
// the old one, so a crash, a full disk or a failing write never leaves a truncated file.
#pragma once

#include <optional>
#include <string>

namespace darvent {

class IniStorage {
public:
    virtual ~IniStorage() = default;
    virtual bool exists(const std::string& path) const = 0;
    // The whole file, or nothing when it is absent or cannot be read.
    virtual std::optional<std::string> read(const std::string& path) const = 0;
    // Whether the file may be replaced: false for a read-only file or folder and for a
    // folder that does not exist.
    virtual bool writable(const std::string& path) const = 0;
    // Replaces the file with the bytes, keeping the old file's permissions. False when
    // anything fails; the old file is then exactly as it was.
    virtual bool replace(const std::string& path, const std::string& bytes) = 0;
};

// Files on the local disk.
class DiskIniStorage final : public IniStorage {
public:
    bool exists(const std::string& path) const override;
    std::optional<std::string> read(const std::string& path) const override;
    bool writable(const std::string& path) const override;
    bool replace(const std::string& path, const std::string& bytes) override;
};

} // namespace darvent

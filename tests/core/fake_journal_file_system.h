// An in-memory journal folder whose faults a test switches on: files that cannot be
// created (a read-only or full disk), writes that fail, files that cannot be deleted.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/journal/journal_file_system.h"

namespace darvent {

class FakeJournalFileSystem : public JournalFileSystem {
public:
    struct File {
        std::string bytes;
        LocalDateTime lastWrite;
        bool directory = false;
        bool open = false;
    };

    std::set<std::string> directories;
    std::map<std::string, File> files; // by path
    LocalDateTime writeTime;           // last-write time stamped on create and append
    std::string createError;           // non-empty: create fails with this reason
    bool createDirectoryFails = false;
    bool writeFails = false;
    std::set<std::string> undeletable;
    int creates = 0;

    bool directoryExists(const std::string& path) const override { return directories.count(path) != 0; }
    bool createDirectory(const std::string& path) override
    {
        if (createDirectoryFails)
            return false;
        directories.insert(path);
        return true;
    }
    std::unique_ptr<JournalFile> create(const std::string& path, std::string& error) override
    {
        ++creates;
        const auto slash = path.rfind('/');
        if (!createError.empty() || slash == std::string::npos || !directoryExists(path.substr(0, slash))) {
            error = createError.empty() ? "No such file or directory" : createError;
            return nullptr;
        }
        File& file = files[path];
        file.bytes.clear();
        file.lastWrite = writeTime;
        file.open = true;
        return std::make_unique<OpenFile>(*this, path);
    }
    std::vector<JournalFolderEntry> list(const std::string& folder, std::string_view suffix) const override
    {
        std::vector<JournalFolderEntry> out;
        for (const auto& [path, file] : files) {
            if (path.rfind(folder + "/", 0) != 0 || !path.ends_with(suffix))
                continue;
            out.push_back({path.substr(folder.size() + 1), file.lastWrite});
        }
        return out;
    }
    bool remove(const std::string& path) override
    {
        auto it = files.find(path);
        if (it == files.end() || it->second.directory || undeletable.count(path) != 0)
            return false;
        files.erase(it);
        return true;
    }

    std::vector<std::string> openFiles() const
    {
        std::vector<std::string> out;
        for (const auto& [path, file] : files)
            if (file.open)
                out.push_back(path);
        return out;
    }

private:
    class OpenFile : public JournalFile {
    public:
        OpenFile(FakeJournalFileSystem& fs, std::string path) : m_fs(fs), m_path(std::move(path)) {}
        ~OpenFile() override
        {
            auto it = m_fs.files.find(m_path);
            if (it != m_fs.files.end())
                it->second.open = false;
        }
        bool append(std::string_view bytes) override
        {
            auto it = m_fs.files.find(m_path);
            if (m_fs.writeFails || it == m_fs.files.end())
                return false;
            it->second.bytes.append(bytes);
            it->second.lastWrite = m_fs.writeTime;
            return true;
        }

    private:
        FakeJournalFileSystem& m_fs;
        std::string m_path;
    };
};

} // namespace darvent

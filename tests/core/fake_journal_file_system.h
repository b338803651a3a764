// An in-memory journal folder whose faults a test switches on: a folder or files that cannot
// be created (a read-only or full disk), writes that fail, a disk that holds only so many
// bytes, files that cannot be deleted.
#pragma once

#include <map>
#include <memory>
#include <optional>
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
    std::optional<JournalError> createError;          // create fails with this reason
    std::optional<JournalError> createDirectoryError; // the folder cannot be made
    std::optional<JournalError> writeError;           // every append fails with this reason
    // Bytes all files together may hold; an append beyond fails as a full disk does.
    std::optional<std::size_t> capacity;
    std::set<std::string> undeletable;
    int creates = 0;
    int appends = 0;

    static JournalError noSpace() { return {JournalFault::NoSpace, "No space left on device"}; }

    bool directoryExists(const std::string& path) const override { return directories.count(path) != 0; }
    std::optional<JournalError> createDirectory(const std::string& path) override
    {
        if (createDirectoryError)
            return createDirectoryError;
        directories.insert(path);
        return std::nullopt;
    }
    std::unique_ptr<JournalFile> create(const std::string& path, JournalError& error) override
    {
        ++creates;
        const auto slash = path.rfind('/');
        if (createError) {
            error = *createError;
            return nullptr;
        }
        if (slash == std::string::npos || !directoryExists(path.substr(0, slash))) {
            error = JournalError{JournalFault::Other, "No such file or directory"};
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

    std::size_t used() const
    {
        std::size_t bytes = 0;
        for (const auto& [path, file] : files)
            bytes += file.bytes.size();
        return bytes;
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
        std::optional<JournalError> append(std::string_view bytes) override
        {
            ++m_fs.appends;
            auto it = m_fs.files.find(m_path);
            if (m_fs.writeError)
                return m_fs.writeError;
            if (it == m_fs.files.end())
                return JournalError{JournalFault::Other, "No such file or directory"};
            if (m_fs.capacity && m_fs.used() + bytes.size() > *m_fs.capacity)
                return noSpace();
            it->second.bytes.append(bytes);
            it->second.lastWrite = m_fs.writeTime;
            return std::nullopt;
        }

    private:
        FakeJournalFileSystem& m_fs;
        std::string m_path;
    };
};

} // namespace darvent

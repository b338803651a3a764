// Test stand-ins for the settings file: storage in memory that can refuse, a model that
// holds every key's value in plain maps and records what a load does in order, and
// dialogs that choose files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/config/ini_storage.h"
#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "support/station_fakes.h"

namespace darvent {

// Lets tests load and save settings with no settings file on disk and no window. MemoryIniStorage
// holds whole file contents by path and refuses writes on request, while SettingsModel gives a
// SettingsRegistry getters and setters over its maps and keeps one log, so the order of effects
// across keys, playlist and hooks can be compared. FileDialogs answers with choices set
// beforehand; TempDir, readBytes and writeBytes serve tests that do need real files. The callbacks
// from bindTo capture the model's address, so the model must stay in place for as long as the
// registry may call them.
class MemoryIniStorage : public IniStorage {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> readOnly;
    bool failReplace = false; // the disk fills up while the new file is written
    // Used up only by replaces that get past the read-only check. With 2 here and failReplace off,
    // two replaces fail and the third stores its bytes.
    int failNextReplaces = 0; // so many replaces fail, then they go through again
    std::string failureReason = "нет места на диске";
    // Counts attempts, refused ones included, so a test can tell a failed save from one that was
    // not tried.
    int replaces = 0;

    bool exists(const std::string& path) const override { return files.count(path) != 0; }
    IniRead readFile(const std::string& path) const override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return {std::nullopt, "файл не найден"};
        return {it->second, {}};
    }
    StorageOutcome writable(const std::string& path) const override
    {
        // Looks only at readOnly, so a path that does not exist yet counts as writable and replace
        // can create it.
        return readOnly.count(path) == 0 ? StorageOutcome::done() : StorageOutcome::failed("нет прав на запись");
    }
    StorageOutcome replace(const std::string& path, const std::string& bytes) override
    {
        ++replaces;
        // Comes before the simulated disk failures: a read-only path reports its own reason and
        // leaves failNextReplaces as it was.
        if (auto can = writable(path); !can)
            return can;
        if (failNextReplaces > 0) {
            --failNextReplaces;
            return StorageOutcome::failed(failureReason);
        }
        if (failReplace)
            return StorageOutcome::failed(failureReason);
        // Reached only when nothing refused, so after a failed replace the old bytes are still
        // there in full.
        files[path] = bytes;
        return StorageOutcome::done();
    }
};

// Every key bound to a plain value; the load's effects recorded in order.
class SettingsModel {
public:
    std::map<std::string, int> numbers;
    std::map<std::string, bool> flags;
    std::map<std::string, std::string> texts;
    std::vector<std::string> playlist;
    std::set<std::string> existingFiles;
    std::vector<std::string>
        log; // "key", "hook:<n>", "clear", "add:<path>", "add missing:<path>", "first", "block:<b>", "time:<h:m>"

    // Binds the keys for which want(key) holds (all by default), the playlist and hooks.
    void bindTo(SettingsRegistry& r, const std::function<bool(const SettingKey&)>& want = {})
    {
        for (const auto& k : settingKeys()) {
            // Tested before want, so a caller's filter cannot bring these keys back. The playlist
            // and the log re-creation time get bindings of their own below.
            if (k.section == sections::kTime || k.section == sections::kDate || k.key == "Count")
                continue;
            // A default-constructed std::function tests false, which is how leaving out the filter
            // binds everything.
            if (want && !want(k))
                continue;
            // The callbacks run after this loop has ended, so each captures its own copy of the
            // name instead of a reference to k.
            const std::string key = k.key;
            switch (k.kind) {
            case SettingKind::Number:
                // The getter uses operator[], so reading a number never set yields 0 and adds that
                // entry to the map; flags and texts do the same with false and an empty string.
                // Getters write nothing to the log.
                r.bindNumber(
                    key, [this, key] { return numbers[key]; },
                    [this, key](int v) {
                        numbers[key] = v;
                        log.push_back(key);
                    });
                break;
            case SettingKind::Flag:
                r.bindFlag(
                    key, [this, key] { return flags[key]; },
                    [this, key](bool v) {
                        flags[key] = v;
                        log.push_back(key);
                    });
                break;
            case SettingKind::Text:
                r.bindText(
                    key, [this, key] { return texts[key]; },
                    [this, key](const std::string& v) {
                        texts[key] = v;
                        log.push_back(key);
                    });
                break;
            }
        }
        r.bindPlaylist(PlaylistBinding{
            [this] { return playlist; },
            [this] {
                playlist.clear();
                log.push_back("clear");
            },
            [this](const std::string& p, bool present) {
                // A file reported as missing still joins the playlist; only the log entry tells
                // the two apart.
                playlist.push_back(p);
                log.push_back(present ? "add:" + p : "add missing:" + p);
            },
            [this] { log.push_back("first"); },
        });
        for (LoadHook h : {LoadHook::SavedVolume, LoadHook::PriorityChosen, LoadHook::ControllerAddress,
                           LoadHook::PagingConsole, LoadHook::ConsoleBroadcast})
            r.bindHook(h, [this, h] { log.push_back("hook:" + std::to_string(static_cast<int>(h))); });
        r.bindBlockRefresh([this](int b) { log.push_back("block:" + std::to_string(b)); });
        // The getter joins two text entries, while the setter only logs and leaves those texts
        // unchanged. Hour 3 and minute 13 are logged as "time:3:13", without zero padding.
        r.bindReCreateTime([this] { return texts["SetTimeReCreateLogs_ch"] + ":" + texts["SetTimeReCreateLogs_min"]; },
                           [this](const TimeOfDay& t) {
                               log.push_back("time:" + std::to_string(t.hour) + ":" + std::to_string(t.minute));
                           });
    }

    // Distinct values for every key, as a station in use would hold them.
    void fillVaried(int seed)
    {
        for (const auto& k : settingKeys()) {
            // Adding the seed shifts every key's hash alike, so the next seed moves each number by
            // one, from 255 back to 0. std::hash is only bound to repeat within one run, so
            // expected values should come from the maps, not from literals.
            const std::size_t h = std::hash<std::string>{}(k.key) + static_cast<std::size_t>(seed);
            switch (k.kind) {
            case SettingKind::Number:
                numbers[k.key] = static_cast<int>(h % 256);
                break;
            case SettingKind::Flag:
                flags[k.key] = (h % 3) == 0;
                break;
            case SettingKind::Text:
                texts[k.key] = "Зона " + std::to_string(h % 1000) + " «" + k.key + "»";
                break;
            }
        }
        // Times and the controller's texts that a load reads back as they are.
        texts["SetTimeReCreateLogs_ch"] = "0" + std::to_string(seed % 10);
        // Overwrites what the loop put there, since free text would not read as a time. Seed 57
        // gives "07" and "17"; seeds from 0 up stay within hours 00 to 09 and minutes 10 to 59.
        texts["SetTimeReCreateLogs_min"] = std::to_string(10 + seed % 50);
    }
};

class FileDialogs : public ScriptedDialogs {
public:
    std::optional<std::string> openChoice;
    std::optional<std::string> saveChoice;
    int opens = 0;
    int saves = 0;
    std::string lastFilter;
    std::string lastSuffix;
    std::string lastTitle;

    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override
    {
        ++opens;
        lastTitle = title;
        lastFilter = filter;
        return openChoice;
    }
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& suffix) override
    {
        ++saves;
        lastTitle = title;
        lastFilter = filter;
        lastSuffix = suffix;
        return saveChoice;
    }
    // Returns the shown messages with this icon in order, leaving out questions even when they
    // carry the same icon.
    std::vector<std::string> texts(DialogIcon icon) const
    {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.icon == icon && s.kind != "ask")
                out.push_back(s.text);
        return out;
    }
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp needs the six X's at the end and overwrites them in place, hence a modifiable
        // string of its own.
        std::string tmpl = (std::filesystem::temp_directory_path() / "darvent-settings-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // A test may have taken away write permission on the folder, and without it the entries
        // inside could not be removed. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string readBytes(const std::string& path)
{
    // Binary mode keeps line ends and encodings byte for byte. A file that cannot be opened reads
    // as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes can be read back as
    // soon as the function returns. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

#ifdef DARVENT_TEST_DATA
inline std::string fixturePath(const char* name)
{
    return (std::filesystem::path(DARVENT_TEST_DATA) / "settings" / name).string();
}
#endif

} // namespace darvent

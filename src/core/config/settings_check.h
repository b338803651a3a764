// What the station's settings load would say about a settings file, asked without a station:
// the load job runs to its end at once over every key of the layout, converting each value
// exactly as a load at start does, and the values are thrown away.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/config/ini_encoding.h"
#include "core/config/ini_storage.h"

namespace darvent {

struct SettingsFileVerdict {
    enum class Outcome {
        Absent,     // no file: the station starts with the defaults
        Unreadable, // the file is there but cannot be read
        Loads,      // every key reads
        Fails,      // the load stops at a key
    };
    Outcome outcome = Outcome::Absent;
    // For Fails: the operator's message as the load shows it (the value's error, the file,
    // the section and the key); for Unreadable: why the file cannot be read.
    std::string failure;
    // For a file that reads: its encoding, and where a UTF-8 file holds characters that a
    // save in Windows-1251 turns into "?".
    IniEncoding encoding = IniEncoding::Windows1251;
    std::vector<std::string> lossyPlaces;
    // Playlist entries whose file is not there (the load names each and leaves it out).
    std::vector<std::string> missingFiles;
};

// fileExists answers for the playlist entries as the station would (paths relative to the
// station folder).
SettingsFileVerdict verifySettingsFile(IniStorage& storage, const std::string& path,
                                       std::function<bool(const std::string&)> fileExists);

} // namespace darvent

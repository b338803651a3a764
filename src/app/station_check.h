// darvent-station --check: what the station would find in its folder and on this machine
// (adapters, sound output, Config.ini, the journal folder, the manual, another station on the
// folder), one line per finding with what to do about a problem. Each check is a function of
// its inputs, so that tests hand it fake adapter lists, folders and back ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"
#include "core/config/ini_storage.h"
#include "core/link/adapter_roles.h"
#include "core/shell/help_locator.h"
#include "platform/serial/tty_adapter_driver.h"

namespace darvent::station_check {

enum class Status { Ok, Warning, Problem };

struct Finding {
    Status status = Status::Ok;
    std::string subject; // "controller link", "sound output", ...
    std::string found;
    std::string remedy; // what to do; empty for ok
};

using Report = std::vector<Finding>;

// "ok", "warning", "PROBLEM".
const char* statusWord(Status status);
// One line: the status word, the subject, what was found, and what to do.
std::string formatFinding(const Finding& finding);
// 0 when no finding is a problem (warnings included), 1 otherwise.
int exitStatus(const Report& report);
// Every finding on its line, then the count of problems and warnings.
void printReport(std::FILE* out, const Report& report);

// The roles remembered from earlier runs, as --check finds them (read, never written).
struct RoleRecord {
    std::string path;                                         // empty: the station has no state folder
    std::optional<RememberedRoles> remembered = std::nullopt; // none: missing or unreadable
    std::string error = {};                                   // why it could not be read
};
// The record in a station's state folder (none: the station has none).
RoleRecord readRoleRecord(const std::optional<std::string>& stateFolder);

// The adapters as the station takes them: the USB serial devices udev lists, each in the role
// remembered for it or else in the station's order, or the devices named on the command
// line, in that order.
struct AdapterSource {
    std::vector<TtyAdapterEntry> entries;
    bool named = false; // --controller-port / --modbus-port
    RoleRecord roles = {};
};
AdapterSource namedAdapters(const std::vector<std::string>& paths);

// 0 when this process may open the device for reading and writing, or the errno.
using DeviceProbe = std::function<int(const std::string& devicePath)>;
// Opens the device read/write without blocking and closes it again.
int openAndClose(const std::string& devicePath);

// One line per role (which adapter, why, and whether it opens), then the adapters left over.
Report checkAdapters(const AdapterSource& source, const DeviceProbe& probe);
// Where the roles are remembered; nothing for named devices.
std::optional<Finding> checkAdapterRoles(const AdapterSource& source);

// The sound output the station opens: the one Config.ini names in [SoundOutput] Device, the
// system's default when it names none. The output is closed again at once.
Finding checkSoundOutput(AudioBackend& audio, const std::string& storedDevice);
// [SoundOutput] Device of the settings file; empty when the file or the key is absent.
std::string storedSoundDevice(const IniStorage& storage, const std::string& configPath);

// Config.ini in the station folder, read as the station's settings load reads it.
Report checkSettingsFile(IniStorage& storage, const std::string& stationDir);

// Free space below which the journal's disk is reported. A journal line is about 60 bytes;
// even a station that runs scenarios all day writes well under 1 MiB a day, and the clean-up
// keeps at most 90 days, so 100 MiB holds the journal many times over. Below it the disk is
// nearly full for the whole system, and the journal's lines and a settings save (a copy of
// Config.ini, about 40 KiB, written beside it) are the first to be lost.
inline constexpr std::uint64_t kLowJournalSpace = 100ull * 1024 * 1024;
// "Logs Recording" in the station folder: there or creatable, writable, its disk's free
// space and its journal files. The only file it makes is a temporary one of its own.
Report checkJournalFolder(const std::string& stationDir, std::chrono::system_clock::time_point now,
                          std::uint64_t lowSpace = kLowJournalSpace);

Finding checkManual(const HelpLocator& locator);

// Takes the station folder's lock and lets it go at once.
Finding checkStationLock(const std::string& stationDir);

struct CheckInputs {
    std::string stationDir;
    AdapterSource adapters;
    DeviceProbe probe = openAndClose;
    HelpLocations help;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// Every check in the order of the report.
Report runStationCheck(const CheckInputs& inputs, AudioBackend& audio, IniStorage& storage);

} // namespace darvent::station_check

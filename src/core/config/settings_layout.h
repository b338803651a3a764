// The layout of the settings file: every section and key the station writes, in the order
// it writes them, with each key's kind and the default an absent key reads as; and the key
// names of the scenario tables of the three alert sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace darvent {

enum class SettingKind { Number, Flag, Text };

enum class DefaultRule {
    ReadError, // "Ошибка чтения", then converted like a stored value
    Own,       // the key's own default text (relay numbers, ModBus address, baud rate)
    Lenient,   // a number whose absent or bad value silently gives its default
    NotRead,   // written only
};

struct SettingKey {
    std::string section;
    std::string key;
    SettingKind kind;
    DefaultRule rule = DefaultRule::ReadError;
    std::string ownDefault;    // for Own and Lenient
    bool sectionErased = true; // the save removes the section before writing it anew
    // Also read when the station starts, before the output it names is opened; the load of
    // the first activation reads it again.
    bool readAtStart = false;
};

// Alert sources of the scenario tables, in the order their keys are loaded.
enum class AlertSource { DK, KC, MB };
inline constexpr AlertSource kAlertSources[] = {AlertSource::DK, AlertSource::KC, AlertSource::MB};
int groupCount(AlertSource source);           // 8, 16, 8
const char* sourceSuffix(AlertSource source); // "", "_KC", "_MB"

namespace keys {
inline constexpr int kDevicesZB = 64;
inline constexpr int kDevicesVL = 9;
inline constexpr int kRelays = 8;
inline constexpr int kImageEntries = 101;
inline constexpr int kSteps = 4;
inline constexpr int kAlertGroups = 8;

std::string nameZB(int n);                                     // Name_ZB1 ... Name_ZB64
std::string nameVL(int n);                                     // Name_VL1 ... Name_VL9
std::string controlZB(int n);                                  // Control_ZB1 ...
std::string controlVL(int n);                                  // Control_VL1 ...
std::string relay(int n);                                      // Set_N_Rele_step1 ...
std::string driveZB(int i);                                    // DriveZB1 ... DriveZB101
std::string playlistFile(int k);                               // file1, file2, ...
std::string inGroup(AlertSource source, int g);                // ScriptInGroup5, ScriptInGroup12_KC
std::string step(AlertSource source, int g, int s);            // ScriptStep3_2_KC
std::string message(AlertSource source, int g, int s);         // ScriptN_Message8_4_MB
std::string repeats(AlertSource source, int g, int s);         // ScriptCountPovt1_1
std::string outGroup(AlertSource source, int g, int s, int o); // ScriptOut_group1_4_8_MB
} // namespace keys

namespace sections {
inline constexpr const char* kFormInfo = "Form info";
inline constexpr const char* kTimeDelLogs = "TimeDelLogs";
inline constexpr const char* kRelays = "Set_N_Rele_ModBus";
inline constexpr const char* kNameDevice = "NameDevice";
inline constexpr const char* kTimeReCreateLogs = "TimeReCreateLogs";
inline constexpr const char* kControl = "Control";
inline constexpr const char* kVolume = "Volue";
inline constexpr const char* kPauseMessage = "PauseMessage";
inline constexpr const char* kDelayPlay = "DelayPlay";
inline constexpr const char* kTransparentForm = "TransparentForm";
inline constexpr const char* kItemsCount = "ItemsCount";
inline constexpr const char* kPlayList = "PlayList";
inline constexpr const char* kDriveZB = "DriveZB";
inline constexpr const char* kModbusAddress = "ScriptEdit_adr_ModBus";
inline constexpr const char* kBaudRate = "ScriptSetBaudeRate";
inline constexpr const char* kSourceOpov = "ScriptSourceOpov";
inline constexpr const char* kPriority = "ScriptSetPriorityScenaryi";
inline constexpr const char* kInGroup = "ScriptInGroup";
inline constexpr const char* kStep = "ScriptStep";
inline constexpr const char* kMessage = "ScriptN_Message";
inline constexpr const char* kRepeats = "ScriptCountPovt";
inline constexpr const char* kOutGroup = "ScriptOut_group";
inline constexpr const char* kSoundOutput = "SoundOutput";
inline constexpr const char* kTime = "Time";
inline constexpr const char* kDate = "Date";
} // namespace sections

// Every fixed key (1 712), in the order the save writes them; the playlist's file keys
// are not among them, their number follows the playlist.
const std::vector<SettingKey>& settingKeys();
// The key of that name, or nullptr (names compared exactly).
const SettingKey* findSettingKey(std::string_view key);

// The scenario keys of one section in the order the load reads them: all DK keys (group,
// then step, then alert group rising), then all KC keys, then all MB keys.
std::vector<std::string> scenarioLoadOrder(std::string_view section);

} // namespace darvent

/*
 * Builds the table of fixed settings keys once and answers lookups from it. The name builders turn
 * source, group and step numbers into key text, buildKeys() lines the keys up in write order, and
 * settingKeys() holds the result for the life of the program. findSettingKey() indexes that same
 * table by name, so its pointers lead into the table itself. scenarioLoadOrder() shares the name
 * builders but walks source first, because below group level the load order differs from the write
 * order.
 */
#include "core/config/settings_layout.h"

#include <unordered_map>

namespace darvent {

// Bounds the loops of both the write order and the load order. With 8 + 16 + 8 = 32 groups, each
// family of step-level keys has 32 * 4 = 128 entries, and the alert-group keys number 128 * 8 =
// 1024.
int groupCount(AlertSource source) { return source == AlertSource::KC ? 16 : 8; }

const char* sourceSuffix(AlertSource source)
{
    switch (source) {
    case AlertSource::DK:
        return "";
    case AlertSource::KC:
        return "_KC";
    case AlertSource::MB:
        return "_MB";
    }
    return "";
}

namespace keys {
namespace {
// No padding: the digits are part of the names stored in the file, so another format here would
// leave existing keys unfound.
std::string n(int v) { return std::to_string(v); }
} // namespace

std::string nameZB(int i) { return "Name_ZB" + n(i); }
std::string nameVL(int i) { return "Name_VL" + n(i); }
std::string controlZB(int i) { return "Control_ZB" + n(i); }
std::string controlVL(int i) { return "Control_VL" + n(i); }
std::string relay(int i) { return "Set_N_Rele_step" + n(i); }
std::string driveZB(int i) { return "DriveZB" + n(i); }
std::string playlistFile(int k) { return "file" + n(k); }
std::string inGroup(AlertSource src, int g) { return "ScriptInGroup" + n(g) + sourceSuffix(src); }
std::string step(AlertSource src, int g, int s) { return "ScriptStep" + n(g) + "_" + n(s) + sourceSuffix(src); }
std::string message(AlertSource src, int g, int s) { return "ScriptN_Message" + n(g) + "_" + n(s) + sourceSuffix(src); }
std::string repeats(AlertSource src, int g, int s) { return "ScriptCountPovt" + n(g) + "_" + n(s) + sourceSuffix(src); }
std::string outGroup(AlertSource src, int g, int s, int o)
{
    return "ScriptOut_group" + n(g) + "_" + n(s) + "_" + n(o) + sourceSuffix(src);
}
} // namespace keys

namespace {

using Keys = std::vector<SettingKey>;

// The default arguments suit a key that the load must find and whose section the save erases
// first. Form info, Volue, ItemsCount, Time and Date pass false for `erased`, so their sections
// stay in place.
void add(Keys& out, const char* section, std::string key, SettingKind kind, DefaultRule rule = DefaultRule::ReadError,
         std::string ownDefault = {}, bool erased = true)
{
    out.push_back(SettingKey{section, std::move(key), kind, rule, std::move(ownDefault), erased});
}

// Step-level keys (steps, messages, repeat counts): group by group, each group's steps
// for DK, KC and MB in turn; the KC groups 9 ... 16 after.
template <class KeyOf>
void addStepFamily(Keys& out, const char* section, SettingKind kind, KeyOf keyOf)
{
    // The group is the outer loop, so group 1 of DK, KC and MB comes before group 2 of any of
    // them. From group 9 on the count test lets KC alone through.
    for (int g = 1; g <= 16; ++g)
        for (AlertSource src : kAlertSources)
            if (g <= groupCount(src))
                for (int s = 1; s <= keys::kSteps; ++s)
                    add(out, section, keyOf(src, g, s), kind);
}

Keys buildKeys()
{
    using namespace sections;
    Keys k;
    // The number of keys added below, so the vector grows without reallocating; a different number
    // would cost time, not correctness.
    k.reserve(1712);
    add(k, kFormInfo, "Form caption", SettingKind::Text, DefaultRule::NotRead, {}, false);
    add(k, kTimeDelLogs, "SetTimeDelLogs", SettingKind::Number);
    for (int i = 1; i <= keys::kRelays; ++i)
        add(k, kRelays, keys::relay(i), SettingKind::Text, DefaultRule::Own, std::to_string(i));
    for (int i = 1; i <= keys::kDevicesZB; ++i)
        add(k, kNameDevice, keys::nameZB(i), SettingKind::Text);
    for (int i = 1; i <= keys::kDevicesVL; ++i)
        add(k, kNameDevice, keys::nameVL(i), SettingKind::Text);
    // Text rather than Number, since the two parts are joined before they are converted to a time.
    add(k, kTimeReCreateLogs, "SetTimeReCreateLogs_ch", SettingKind::Text);
    add(k, kTimeReCreateLogs, "SetTimeReCreateLogs_min", SettingKind::Text);
    for (int i = 1; i <= keys::kDevicesZB; ++i)
        add(k, kControl, keys::controlZB(i), SettingKind::Flag);
    for (int i = 1; i <= keys::kDevicesVL; ++i)
        add(k, kControl, keys::controlVL(i), SettingKind::Flag);
    // Lenient: an absent or unreadable position gives 5 and does not stop the load.
    add(k, kVolume, "trackbar1.position", SettingKind::Number, DefaultRule::Lenient, "5", false);
    add(k, kPauseMessage, "SetPauseMessage", SettingKind::Number);
    add(k, kDelayPlay, "SetDelayPlay", SettingKind::Number);
    add(k, kTransparentForm, "TransparentForm1", SettingKind::Number, DefaultRule::NotRead);
    add(k, kTransparentForm, "TransparentForm2", SettingKind::Number);
    // An absent count reads as 0, that is, an empty playlist. The file entries themselves are not
    // in this table.
    add(k, kItemsCount, "Count", SettingKind::Number, DefaultRule::Lenient, "0", false);
    for (int i = 1; i <= keys::kImageEntries; ++i)
        add(k, kDriveZB, keys::driveZB(i), SettingKind::Number);
    add(k, kModbusAddress, "ScriptEdit_adr_ModBus", SettingKind::Text, DefaultRule::Own, "02");
    add(k, kBaudRate, "ScriptSetBaudeRate", SettingKind::Number, DefaultRule::Own, "1");
    add(k, kSourceOpov, "ScriptSourceOpov", SettingKind::Number);
    add(k, kPriority, "ScriptSetPriorityScenaryi", SettingKind::Number);
    // Here the source is the outer loop, unlike the step-level families that follow.
    for (AlertSource src : kAlertSources)
        for (int g = 1; g <= groupCount(src); ++g)
            add(k, kInGroup, keys::inGroup(src, g), SettingKind::Flag);
    addStepFamily(k, kStep, SettingKind::Flag, keys::step);
    addStepFamily(k, kMessage, SettingKind::Number, keys::message);
    addStepFamily(k, kRepeats, SettingKind::Number, keys::repeats);
    // Not addStepFamily(): the step lies outside the source here, so step 1 of group 1 is written
    // for DK, KC and MB before step 2 of any of them.
    for (int g = 1; g <= 16; ++g)
        for (int s = 1; s <= keys::kSteps; ++s)
            for (AlertSource src : kAlertSources)
                if (g <= groupCount(src))
                    for (int o = 1; o <= keys::kAlertGroups; ++o)
                        add(k, kOutGroup, keys::outGroup(src, g, s, o), SettingKind::Flag);
    // The playback device of the messages; absent or empty: the system's default.
    add(k, kSoundOutput, "Device", SettingKind::Text, DefaultRule::Own, {});
    // Marks the key added just above, so nothing may be added between the two lines.
    k.back().readAtStart = true;
    add(k, kTime, "Write time", SettingKind::Text, DefaultRule::NotRead, {}, false);
    add(k, kDate, "Write date", SettingKind::Text, DefaultRule::NotRead, {}, false);
    return k;
}

} // namespace

const std::vector<SettingKey>& settingKeys()
{
    // Built on the first call and constant from then on, which keeps pointers to its elements
    // valid.
    static const Keys all = buildKeys();
    return all;
}

const SettingKey* findSettingKey(std::string_view key)
{
    // The views refer to the key strings inside settingKeys(), so the index copies no text and
    // relies on that table never changing. Sections are not part of the index: a key name has to
    // be unique across the whole file, and of two equal names emplace() would keep the first.
    static const auto index = [] {
        std::unordered_map<std::string_view, const SettingKey*> m;
        for (const auto& k : settingKeys())
            m.emplace(k.key, &k);
        return m;
    }();
    const auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

std::vector<std::string> scenarioLoadOrder(std::string_view section)
{
    // Stays empty for a section that is not one of the five scenario tables.
    std::vector<std::string> out;
    for (AlertSource src : kAlertSources) {
        for (int g = 1; g <= groupCount(src); ++g) {
            // Group flags have no step level, so one name per group is enough: 32 in all.
            if (section == sections::kInGroup) {
                out.push_back(keys::inGroup(src, g));
                continue;
            }
            for (int s = 1; s <= keys::kSteps; ++s) {
                if (section == sections::kStep)
                    out.push_back(keys::step(src, g, s));
                else if (section == sections::kMessage)
                    out.push_back(keys::message(src, g, s));
                else if (section == sections::kRepeats)
                    out.push_back(keys::repeats(src, g, s));
                else if (section == sections::kOutGroup)
                    for (int o = 1; o <= keys::kAlertGroups; ++o)
                        out.push_back(keys::outGroup(src, g, s, o));
            }
        }
    }
    return out;
}

} // namespace darvent

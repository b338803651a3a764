// What each subsystem contributes to the settings file: its keys, bound to the model that
// holds their values (a save reads them, a load sets them with the effects an operator's
// change has), and the steps of the load that are not a single key. The file layout fixes
// the order; each subsystem binds its own keys (its *_settings_keys.h), the station
// composes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/config/setting_values.h"
#include "core/config/settings_layout.h"

namespace darvent {

// Load steps between keys that belong to other subsystems.
enum class LoadHook {
    SavedVolume,       // after the volume: the player's saved volume := the track bar position
    PriorityChosen,    // after the priority entry: priority captions and order for it
    ControllerAddress, // after the command image: entry 100 and the controller address selector
    PagingConsole,     // after that: colour of the paging-console selector and the scenario button
    ConsoleBroadcast,  // console refresh, first part: the broadcast state from entry 101
};

// The playlist as the settings file sees it: full paths in playlist order.
struct PlaylistBinding {
    std::function<std::vector<std::string>()> paths;
    // Empties both lists and every message selector.
    std::function<void()> clear;
    // Appends an entry and its number to every message selector; an entry whose file is not
    // there (present false) is kept in its place, marked missing, so the numbers the
    // scenarios chose still name it.
    std::function<void(const std::string& path, bool present)> add;
    // Makes entry 1 the current file and selects it in both lists.
    std::function<void()> selectFirst;
    explicit operator bool() const { return paths && clear && add && selectFirst; }
};

// A selector's position as the load sets it: an index outside its items leaves no entry
// selected.
constexpr int loadedSelection(int index, int items) { return index >= 0 && index < items ? index : -1; }

class SettingsRegistry {
public:
    struct Binding {
        SettingKind kind;
        std::function<std::string()> save;                // the text written
        std::function<void(int)> loadNumber;              // Number keys
        std::function<void(bool)> loadFlag;               // Flag keys
        std::function<void(const std::string&)> loadText; // Text keys
    };

    // A key's binding; the key must be one of the layout's and of that kind (a wiring
    // mistake throws std::logic_error at start-up). A missing load function leaves the key
    // written but not read.
    void bindNumber(std::string_view key, std::function<int()> save, std::function<void(int)> load = {});
    void bindFlag(std::string_view key, std::function<bool()> save, std::function<void(bool)> load = {});
    void bindText(std::string_view key, std::function<std::string()> save,
                  std::function<void(const std::string&)> load = {});

    // After the two re-creation texts: their joined text as a time, or the time failure.
    void bindReCreateTime(std::function<std::string()> text, std::function<void(const TimeOfDay&)> apply);
    void bindHook(LoadHook hook, std::function<void()> action);
    void bindPlaylist(PlaylistBinding playlist);
    // Console refresh, second part: zone lamps and selected flags of one block 1 ... 64.
    void bindBlockRefresh(std::function<void(int block)> refresh);

    const Binding* binding(std::string_view key) const;
    const std::function<std::string()>& reCreateText() const { return m_reCreateText; }
    const std::function<void(const TimeOfDay&)>& reCreateApply() const { return m_reCreateApply; }
    const std::function<void()>* hook(LoadHook hook) const;
    const PlaylistBinding& playlist() const { return m_playlist; }
    const std::function<void(int)>& blockRefresh() const { return m_blockRefresh; }

    // Layout keys nobody has bound yet, in write order ("Count" is bound with the playlist).
    std::vector<std::string> unboundKeys() const;

private:
    Binding& bind(std::string_view key, SettingKind kind);

    std::unordered_map<std::string, Binding> m_bindings;
    std::function<std::string()> m_reCreateText;
    std::function<void(const TimeOfDay&)> m_reCreateApply;
    std::unordered_map<int, std::function<void()>> m_hooks;
    PlaylistBinding m_playlist;
    std::function<void(int)> m_blockRefresh;
};

} // namespace darvent

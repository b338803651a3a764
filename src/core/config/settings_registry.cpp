/*
 * Keeps the functions that connect settings keys to the models holding their values. The typed
 * bind functions go through bind(), which checks the key against the layout, and turn values into
 * the text a save writes. Hooks, the playlist, the block refresh and the re-creation time are
 * stored beside the key bindings, for a job to fetch through the accessors.
 */
#include "core/config/settings_registry.h"

#include <stdexcept>

namespace darvent {

SettingsRegistry::Binding& SettingsRegistry::bind(std::string_view key, SettingKind kind)
{
    // Both checks come before the map is touched, so a failed bind leaves an earlier binding of
    // the key as it was.
    const SettingKey* known = findSettingKey(key);
    if (!known)
        throw std::logic_error("no settings key named " + std::string(key));
    if (known->kind != kind)
        throw std::logic_error("settings key bound as the wrong kind: " + std::string(key));
    Binding& b = m_bindings[std::string(key)];
    // Binding a key again replaces it whole; no load function of the earlier binding survives.
    b = Binding{};
    b.kind = kind;
    return b;
}

void SettingsRegistry::bindNumber(std::string_view key, std::function<int()> save, std::function<void(int)> load)
{
    Binding& b = bind(key, SettingKind::Number);
    // An empty `save` would be hidden by this wrapper and throw std::bad_function_call when
    // called, so callers must supply one.
    b.save = [save = std::move(save)] { return std::to_string(save()); };
    b.loadNumber = std::move(load);
}

void SettingsRegistry::bindFlag(std::string_view key, std::function<bool()> save, std::function<void(bool)> load)
{
    Binding& b = bind(key, SettingKind::Flag);
    // Flags are written as "1" or "0".
    b.save = [save = std::move(save)] { return std::string(save() ? "1" : "0"); };
    b.loadFlag = std::move(load);
}

void SettingsRegistry::bindText(std::string_view key, std::function<std::string()> save,
                                std::function<void(const std::string&)> load)
{
    Binding& b = bind(key, SettingKind::Text);
    b.save = std::move(save);
    b.loadText = std::move(load);
}

void SettingsRegistry::bindReCreateTime(std::function<std::string()> text, std::function<void(const TimeOfDay&)> apply)
{
    m_reCreateText = std::move(text);
    m_reCreateApply = std::move(apply);
}

void SettingsRegistry::bindHook(LoadHook hook, std::function<void()> action)
{
    m_hooks[static_cast<int>(hook)] = std::move(action);
}

void SettingsRegistry::bindPlaylist(PlaylistBinding playlist) { m_playlist = std::move(playlist); }

void SettingsRegistry::bindBlockRefresh(std::function<void(int)> refresh) { m_blockRefresh = std::move(refresh); }

const SettingsRegistry::Binding* SettingsRegistry::binding(std::string_view key) const
{
    // The map is keyed by std::string, hence the temporary copy of the view.
    const auto it = m_bindings.find(std::string(key));
    return it == m_bindings.end() ? nullptr : &it->second;
}

const std::function<void()>* SettingsRegistry::hook(LoadHook hook) const
{
    const auto it = m_hooks.find(static_cast<int>(hook));
    // An action bound empty counts as absent, so a non-null result can be called without a further
    // test.
    return it == m_hooks.end() || !it->second ? nullptr : &it->second;
}

std::vector<std::string> SettingsRegistry::unboundKeys() const
{
    std::vector<std::string> out;
    for (const auto& k : settingKeys()) {
        // The moment of the save is the settings file's own; the count follows the playlist.
        if (k.section == sections::kTime || k.section == sections::kDate)
            continue;
        // The count is judged by the playlist, which counts as bound once all four of its
        // functions are set; a binding made under the name "Count" makes no difference here.
        const bool bound = k.key == "Count" ? static_cast<bool>(m_playlist) : binding(k.key) != nullptr;
        if (!bound)
            out.push_back(k.key);
    }
    return out;
}

} // namespace darvent

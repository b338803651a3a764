/*
 * Ties the player to the settings registry: values are read from its view and playlist, while
 * loaded ones go through the player's own methods.
 */
#include "core/audio/player_settings_keys.h"

#include <string>

#include "core/audio/message_player.h"
#include "core/config/settings_registry.h"

namespace darvent {

void bindPlayer(SettingsRegistry& r, MessagePlayer& player)
{
    // The callbacks below hold references to the player and its view, so the player must outlive
    // their use.
    PlayerView& view = player.view();
    r.bindNumber(
        "trackbar1.position", [&view] { return view.volume.get(); }, [&player](int v) { player.setVolumePosition(v); });
    // Copies the volume as it stands when the hook runs, so the loaded position must be set first.
    r.bindHook(LoadHook::SavedVolume, [&player] { player.rememberVolume(); });
    r.bindNumber(
        "SetPauseMessage", [&view] { return view.messagePauseSeconds.get(); },
        [&player](int v) { player.setMessagePause(v); });
    r.bindNumber(
        "SetDelayPlay", [&view] { return view.playDelaySeconds.get(); }, [&player](int v) { player.setPlayDelay(v); });
    r.bindPlaylist(PlaylistBinding{
        [&player] { return player.playlistPaths(); },
        [&player] { player.clearPlaylist(); },
        [&player](const std::string& path, bool present) { player.appendPlaylistEntry(path, present); },
        [&player] { player.selectFirstEntry(); },
    });
}

} // namespace darvent

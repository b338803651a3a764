// The player's part of the settings file: the volume with the saved volume, the pause and
// delay of scenario messages, the playlist.
#pragma once

namespace darvent {

class MessagePlayer;
class SettingsRegistry;

void bindPlayer(SettingsRegistry& registry, MessagePlayer& player);

} // namespace darvent

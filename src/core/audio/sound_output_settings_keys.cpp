/*
 * Binds the stored playback device to a text setting; both callbacks hold the output by reference,
 * so it must outlive them.
 */
#include "core/audio/sound_output_settings_keys.h"

#include <string>

#include "core/audio/sound_output.h"
#include "core/config/settings_registry.h"

namespace darvent {

void bindSoundOutput(SettingsRegistry& r, SoundOutput& output)
{
    r.bindText(
        "Device", [&output] { return output.stored(); },
        [&output](const std::string& device) { output.setStored(device); });
}

} // namespace darvent

#include "core/audio/sound_output.h"

#include <algorithm>

#include "core/audio/player_view.h"

namespace darvent {

namespace sound_output_text {
std::string missingEntry(const std::string& device) { return device + " (не найден)"; }

std::string fallbackNote(const std::string& device)
{
    return "Звуковой выход «" + device + "» не найден, звук идёт на системный выход по умолчанию.";
}
} // namespace sound_output_text

SoundOutput::SoundOutput(AudioBackend& audio) : m_audio(audio) {}

void SoundOutput::setStored(const std::string& device)
{
    if (device == m_stored)
        return;
    m_stored = device;
    showEntries();
    applyWhenIdle();
}

AudioInitResult SoundOutput::open()
{
    m_devices = m_audio.outputDevices();
    std::string missing;
    if (!m_stored.empty()) {
        // A name the system does not list is not tried: some servers would quietly play a
        // name they do not know on their default, which is not what the operator chose.
        if (listed(m_stored)) {
            const AudioInitResult result = m_audio.init(m_stored);
            if (result == AudioInitResult::Ok) {
                opened(m_stored, {});
                return result;
            }
            if (result == AudioInitResult::WrongVersion)
                return result;
        }
        missing = m_stored;
    }
    const AudioInitResult result = m_audio.init({});
    if (result != AudioInitResult::Ok) {
        showEntries();
        return result;
    }
    opened({}, missing);
    return result;
}

void SoundOutput::opened(const std::string& device, const std::string& missing)
{
    m_open = true;
    m_inService = true;
    m_openDevice = device;
    m_missing = missing;
    if (missing.empty()) {
        m_view.note.set(Caption{std::string(), colors::kYellow, false});
    } else {
        m_view.note.set(Caption{sound_output_text::fallbackNote(missing), colors::kYellow, true});
        if (m_report)
            m_report(missing);
    }
    showEntries();
}

void SoundOutput::closed()
{
    m_open = false;
    m_inService = false;
}

bool SoundOutput::changePending() const
{
    if (!m_inService)
        return false;
    if (!m_open)
        return true;
    // While the default stands in for the stored device, that device is not tried again.
    return m_stored != m_openDevice && (m_missing.empty() || m_stored != m_missing);
}

void SoundOutput::playerIdle() { applyWhenIdle(); }

void SoundOutput::applyWhenIdle()
{
    if (m_open && m_stored == m_openDevice && !m_missing.empty()) {
        // The default was chosen while it stood in for a missing device: it plays already.
        m_missing.clear();
        m_view.note.set(Caption{std::string(), colors::kYellow, false});
        return;
    }
    if (!changePending())
        return;
    // A message that plays or stands paused keeps its output; the change follows its end.
    if (m_player.idle && !m_player.idle())
        return;
    reopen();
}

void SoundOutput::reopen()
{
    if (m_player.dropStream)
        m_player.dropStream();
    if (m_open)
        m_audio.release();
    m_open = false;
    if (open() != AudioInitResult::Ok) {
        // Not even the default opens: the station goes on without sound and says so; the
        // next choice tries again.
        m_openDevice.clear();
        m_missing.clear();
        m_view.note.set(Caption{player_text::kInitFailed, colors::kRed, true});
    }
}

void SoundOutput::chooseEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entryDevices.size()))
        return;
    setStored(m_entryDevices[static_cast<std::size_t>(index)]);
}

void SoundOutput::listDevices()
{
    m_devices = m_audio.outputDevices();
    showEntries();
}

bool SoundOutput::listed(const std::string& device) const
{
    return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
}

void SoundOutput::showEntries()
{
    std::vector<std::string> entries{sound_output_text::kSystemDefault};
    std::vector<Rgb> entryColors{colors::kLime};
    m_entryDevices = {std::string()};
    for (const std::string& device : m_devices) {
        entries.push_back(device);
        entryColors.push_back(colors::kLime);
        m_entryDevices.push_back(device);
    }
    if (!m_stored.empty() && !listed(m_stored)) {
        entries.push_back(sound_output_text::missingEntry(m_stored));
        entryColors.push_back(colors::kYellow);
        m_entryDevices.push_back(m_stored);
    }
    m_view.entryColors.set(entryColors);
    m_view.entries.set(entries);
    const auto at = std::find(m_entryDevices.begin(), m_entryDevices.end(), m_stored);
    m_view.selection.set(static_cast<int>(at - m_entryDevices.begin()));
}

} // namespace darvent

#include "core/state/zone_console.h"

#include "core/protocol/command_image.h"

namespace darvent {

namespace {
bool validZone(int n, int k) { return n >= 1 && n <= kBlockCount && k >= 1 && k <= kZoneCount; }
std::uint8_t zoneBit(int k) { return static_cast<std::uint8_t>(1u << (k - 1)); }
} // namespace

ZoneConsole::ZoneConsole(std::function<void()> startRelease, CommandImage& image, const DkPassFlag& dkPass,
                         Property<bool>& setAddressEnabled)
    : m_image(image), m_dkPass(dkPass), m_setAddressEnabled(setAddressEnabled), m_startRelease(std::move(startRelease))
{}

bool ZoneConsole::zoneSelected(int n, int k) const
{
    return validZone(n, k) && m_selected[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)];
}

void ZoneConsole::setZone(int n, int k, bool selected)
{
    m_selected[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)] = selected;
    zone(n, k).lamp.set(selected ? console_colors::kLampOn : console_colors::kLampOff);
}

void ZoneConsole::pressZone(int n, int k)
{
    if (!validZone(n, k))
        return;
    zone(n, k).face.set(console_colors::kButtonPressed);
    // The button's own flag decides, not the image bit: ALL may have set the byte meanwhile.
    const bool select = !zoneSelected(n, k);
    const std::uint8_t byte = m_image.value(n);
    m_image.write(n, select ? static_cast<std::uint8_t>(byte | zoneBit(k))
                            : static_cast<std::uint8_t>(byte & ~zoneBit(k)));
    setZone(n, k, select);
}

void ZoneConsole::pressAll()
{
    m_view.allButtonFace.set(console_colors::kButtonPressed);
    const bool on = !m_allOn;
    m_view.allLamp.set(on ? console_colors::kLampOn : console_colors::kLampOff);
    // The controller switches every zone itself on entry 95, so the zone entries move
    // locally only; a zone change not yet sent is dropped with them.
    const std::uint8_t byte = on ? 0xFF : 0x00;
    for (int n = image_index::kFirstZone; n <= image_index::kLastZone; ++n)
        m_image.writeLocal(n, byte);
    m_image.write(image_index::kAll, on ? 1 : 0);
    for (int n = 1; n <= kBlockCount; ++n)
        for (int k = 1; k <= kZoneCount; ++k)
            setZone(n, k, on);
    m_allOn = on;
}

void ZoneConsole::pressBroadcast()
{
    // A paging-console pass owns the broadcast; the press is dropped without a trace.
    if (m_dkPass.dkPassActive())
        return;
    m_view.broadcastButtonFace.set(console_colors::kBroadcastPressed);
    if (!m_broadcastOn) {
        m_image.write(image_index::kBlockChoice, 1);
        m_image.write(image_index::kBroadcast, 1);
    } else {
        m_image.write(image_index::kBroadcast, 0);
    }
    setBroadcast(!m_broadcastOn);
}

void ZoneConsole::setBroadcast(bool on)
{
    // The scenario engine reads the broadcast state from this lamp: it always matches the flag.
    m_view.broadcastLamp.set(on ? console_colors::kLampOn : console_colors::kLampOff);
    m_setAddressEnabled.set(!on);
    m_broadcastOn = on;
}

void ZoneConsole::buttonReleased() { m_startRelease(); }

void ZoneConsole::restoreButtonColours()
{
    m_view.broadcastButtonFace.set(console_colors::kBroadcast);
    m_view.allButtonFace.set(console_colors::kButton);
    for (auto& block : m_view.zones)
        for (auto& button : block)
            button.face.set(console_colors::kButton);
}

void ZoneConsole::refreshFromImage()
{
    refreshBroadcast();
    for (int n = 1; n <= kBlockCount; ++n)
        refreshBlock(n);
}

void ZoneConsole::refreshBroadcast() { setBroadcast((m_image.value(image_index::kBroadcast) & 1) != 0); }

void ZoneConsole::refreshBlock(int n)
{
    if (n < 1 || n > kBlockCount)
        return;
    const std::uint8_t byte = m_image.value(n);
    for (int k = 1; k <= kZoneCount; ++k)
        setZone(n, k, (byte & zoneBit(k)) != 0);
}

} // namespace darvent

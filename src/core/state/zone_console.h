// The zone console of the tab "Управление": 64 x 8 zone buttons with their lamps, ALL and
// BROADCAST. Every action writes command image entries for the exchange tick to send; ALL
// writes the zone entries and their sent copies together so that only entry 95 travels.
#pragma once

#include <array>
#include <functional>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/state/status_block.h"

namespace darvent {

class CommandImage;

// The scenario engine's mark that a pass of the paging-console source is running.
class DkPassFlag {
public:
    virtual ~DkPassFlag() = default;
    virtual bool dkPassActive() const = 0;
};

class NoDkPass final : public DkPassFlag {
public:
    bool dkPassActive() const override { return false; }
};

namespace console_colors {
inline constexpr Rgb kButton = colors::kBlack; // zone buttons and ALL
inline constexpr Rgb kButtonPressed{63, 63, 63};
inline constexpr Rgb kBroadcast{224, 5, 0};
inline constexpr Rgb kBroadcastPressed{255, 0, 0};
inline constexpr Rgb kLampOff = colors::kGrey;
inline constexpr Rgb kLampOn = colors::kRed;
} // namespace console_colors

struct ZoneButtonView {
    Property<Rgb> face{console_colors::kButton};
    Property<Rgb> lamp{console_colors::kLampOff};
};

struct ZoneConsoleView {
    // [n - 1][k - 1]: block ZBn, speaker zone SPk.
    std::array<std::array<ZoneButtonView, kZoneCount>, kBlockCount> zones{};
    Property<Rgb> allButtonFace{console_colors::kButton};
    Property<Rgb> allLamp{console_colors::kLampOff};
    Property<Rgb> broadcastButtonFace{console_colors::kBroadcast};
    Property<Rgb> broadcastLamp{console_colors::kLampOff};
};

class ZoneConsole {
public:
    // setAddressEnabled is the enabled state of SetAddressKC5120, which a broadcast locks.
    // startRelease starts the button release timer, which the console shares with other
    // buttons and does not own.
    ZoneConsole(std::function<void()> startRelease, CommandImage& image, const DkPassFlag& dkPass,
                Property<bool>& setAddressEnabled);
    ZoneConsole(const ZoneConsole&) = delete;
    ZoneConsole& operator=(const ZoneConsole&) = delete;

    ZoneConsoleView& view() { return m_view; }
    const ZoneConsoleView& view() const { return m_view; }
    ZoneButtonView& zone(int n, int k)
    {
        return m_view.zones.at(static_cast<std::size_t>(n - 1)).at(static_cast<std::size_t>(k - 1));
    }

    // Any mouse button down on zone button (ZBn, SPk), n = 1 ... 64, k = 1 ... 8.
    void pressZone(int n, int k);
    // Any mouse button down on ALL / BROADCAST.
    void pressAll();
    void pressBroadcast();
    // Mouse button up over any console button: the release timer restores the faces.
    void buttonReleased();
    // The console's part of the release timer's tick.
    void restoreButtonColours();

    // After the settings load has put the stored entries into the image: the broadcast
    // state and the 512 zone lamps follow the image; ALL and the sent copy stay as they are.
    void refreshFromImage();
    // The same in pieces, for a load that reports its progress block by block.
    void refreshBroadcast();
    void refreshBlock(int n);

    bool zoneSelected(int n, int k) const;
    bool allOn() const { return m_allOn; }
    bool broadcastOn() const { return m_broadcastOn; }

private:
    void setZone(int n, int k, bool selected);
    void setBroadcast(bool on);

    CommandImage& m_image;
    const DkPassFlag& m_dkPass;
    Property<bool>& m_setAddressEnabled;
    std::function<void()> m_startRelease;
    ZoneConsoleView m_view;
    std::array<std::array<bool, kZoneCount>, kBlockCount> m_selected{};
    bool m_allOn = false;
    bool m_broadcastOn = false;
};

} // namespace darvent

// The sound output the messages play on: the operator's stored choice of playback device
// (empty: the system's default), opening it at start with the default as fallback, the
// selector of the settings tab, and a change of choice applied when nothing plays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"
#include "core/common/caption.h"
#include "core/common/property.h"

namespace darvent {

namespace sound_output_text {
inline constexpr const char* kCaption = "Звуковой выход";
inline constexpr const char* kSystemDefault = "Системный по умолчанию";
// The selector's entry of a stored device the system does not list: "NAME (не найден)".
std::string missingEntry(const std::string& device);
// The status strip's note while the default plays in place of a stored device that is
// missing: "Звуковой выход «NAME» не найден, звук идёт на системный выход по умолчанию."
std::string fallbackNote(const std::string& device);
} // namespace sound_output_text

// What the selector and the status strip draw.
struct SoundOutputView {
    // The system default first, then the listed devices, then a missing stored device.
    // Each entry's colour, set before the entries: lime for what can be chosen and plays,
    // yellow for the stored device the system does not list (a warning, not a choice).
    Property<std::vector<Rgb>> entryColors{std::vector<Rgb>{colors::kLime}};
    Property<std::vector<std::string>> entries{std::vector<std::string>{sound_output_text::kSystemDefault}};
    Property<int> selection{0};
    // The stored device missing (or the output closed after a failed change): what and why.
    Property<Caption> note{Caption{std::string(), colors::kYellow, false}};
};

class SoundOutputControls {
public:
    virtual ~SoundOutputControls() = default;
    // The operator picks an entry of the selector.
    virtual void chooseEntry(int index) = 0;
    // The selector opens its list: the system's devices are listed again.
    virtual void listDevices() = 0;
};

class SoundOutput final : public SoundOutputControls {
public:
    // What the output needs from the player that plays on it.
    struct PlayerSide {
        std::function<bool()> idle;       // nothing plays or stands paused
        std::function<void()> dropStream; // the player lets its stream go before a re-opening
    };

    explicit SoundOutput(AudioBackend& audio);
    void setPlayerSide(PlayerSide side) { m_player = std::move(side); }
    // Told once per fallback: the stored device that is missing (the journal's line).
    void setFallbackReport(std::function<void(const std::string& device)> report) { m_report = std::move(report); }

    // The stored choice, as the settings file reads and writes it; empty is the default.
    const std::string& stored() const { return m_stored; }
    // A stored choice from the settings file (before start, or a later load): kept, and
    // applied as the operator's choice is.
    void setStored(const std::string& device);

    // Start: the stored device when the system lists it and it opens, else the default
    // (the fallback reported). Ok, or the default's own failure.
    AudioInitResult open();
    // The output was released (program end).
    void closed();
    // The player has nothing playing now: a change of choice waiting for it is applied.
    void playerIdle();

    bool isOpen() const { return m_open; }
    // The device playing now; empty while the default plays.
    const std::string& openDevice() const { return m_openDevice; }
    // A change of choice waits for the player to stop.
    bool changePending() const;

    const SoundOutputView& view() const { return m_view; }

    // SoundOutputControls
    void chooseEntry(int index) override;
    void listDevices() override;

private:
    // Re-opens when the choice is not what plays (or nothing does) and the player is idle.
    void applyWhenIdle();
    void reopen();
    void opened(const std::string& device, const std::string& missing);
    bool listed(const std::string& device) const;
    void showEntries();

    AudioBackend& m_audio;
    PlayerSide m_player;
    std::function<void(const std::string&)> m_report;
    SoundOutputView m_view;
    std::vector<std::string> m_devices;          // as last listed
    std::vector<std::string> m_entryDevices{""}; // the device of each selector entry
    std::string m_stored;
    std::string m_openDevice;
    std::string m_missing; // the stored device the default stands in for, if any
    bool m_open = false;
    bool m_inService = false; // opened at start and not yet released at the end
};

} // namespace darvent

// The block status window TForm2: the front panel of one zone amplifier block as the
// status block reports it (display code, RS-485 and battery lamps, speaker zones, line
// checker), its legend, and its transparency set on the settings tab.
#pragma once

#include <array>
#include <string>

#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/state/status_block.h"
#include "core/timing/scheduler.h"

namespace darvent {

class StatusSource;

namespace block_status_text {
inline constexpr const char* kLegend[4] = {
    "0 - Блок снят с контроля или не подключен к системе;",
    "F1 - На блоке нажата кнопка EM;",
    "F3 -  На блоке инициирован приоритет F3;",
    "C0...C9 - Блок управляется выносной консолью с соответствующим адресом (0...9).",
};
inline constexpr const char* kTransparencyLabel = "Прозрачность окна состояния блока ZB";
// The pictures of Bt_status, relative to the station folder.
inline constexpr const char* kPictureUp = "image/str_up.bmp";
inline constexpr const char* kPictureDown = "image/str_down.bmp";
} // namespace block_status_text

struct BlockStatusView {
    Property<std::string> title;
    Property<std::string> displayCode{std::string("F0")}; // DISPLAY
    Property<Rgb> rs485Lamp{colors::kGrey};
    Property<Rgb> batteryLamp{colors::kGrey};
    // SPEAKER: SP1 ... SP8, and ALL.
    std::array<Property<Rgb>, kZoneCount> speakers{};
    Property<Rgb> allSpeakersLamp{colors::kGrey};
    // LINE CHECKER 1 ... 8.
    std::array<Property<Rgb>, kZoneCount> lines{};
    // The legend and the picture of its button Bt_status.
    Property<bool> legendVisible{false};
    Property<std::string> legendButtonPicture{std::string(block_status_text::kPictureDown)};
    // Opacity 0 ... 255 of the window, and the settings tab's track bar and its caption.
    Property<int> opacity{255};
    Property<int> blockStatusTransparency{0};
    Property<std::string> transparencyCaption{std::string(block_status_text::kTransparencyLabel)};

    BlockStatusView();
};

class BlockStatus {
public:
    // Attaches the refresh to Timer_animation_sost_bloka, whose enabled state is also the
    // mark that the window is open.
    BlockStatus(Scheduler& scheduler, const StatusSource& status);
    BlockStatus(const BlockStatus&) = delete;
    BlockStatus& operator=(const BlockStatus&) = delete;

    BlockStatusView& view() { return m_view; }
    const BlockStatusView& view() const { return m_view; }

    // Double click on block panel n. False when a window is already open or n is not a
    // block: the caller shows nothing. True: the caller shows the window modally and
    // calls closed() when it goes, however it goes.
    bool open(int n);
    void closed();
    bool isOpen() const;
    int block() const { return m_block; }

    // Every 100 ms while open.
    void refresh();
    // Click on Bt_status.
    void toggleLegend();
    // Transparent_form2 moved to position (0 ... 100), by the operator or a settings load.
    void setTransparency(int position);

private:
    const StatusSource& m_status;
    TimerHandle m_refreshTimer;
    BlockStatusView m_view;
    int m_block = 0;
};

} // namespace darvent

// What the operator sees of the controller link: the status texts of the two lines, the
// traffic lamps, the control-reset button and lamps, and the controller address choice.
#pragma once

#include <string>

#include "core/common/caption.h"
#include "core/common/property.h"
#include "core/common/rgb.h"

namespace darvent {

namespace link_texts {
inline constexpr const char* kConnecting = "Соединение...";
inline constexpr const char* kControllerUp = "Соединение с KC-5120 установлено.";
inline constexpr const char* kControllerDown = "Соединение с KC-5120 не установлено!";
inline constexpr const char* kModbusUp = "Соединение с RS-485 установлено.";
inline constexpr const char* kModbusDown = "Соединение с RS-485 не установлено!";
inline constexpr const char* kSilence = "Отсутствует обмен с системой ZB!";
inline constexpr const char* kPortsNotSet = "Порты ненастроены";
inline constexpr const char* kDebugChangeFlag = "fl_change_buf_txd_zb = 0";
} // namespace link_texts

struct LinkView {
    // Status strip: controller line, ModBus line, silence message.
    Property<Caption> label586{Caption{link_texts::kConnecting, colors::kWhite}};
    Property<Caption> label938{Caption{link_texts::kConnecting, colors::kWhite}};
    Property<Caption> label590{Caption{}};

    // Traffic lamps of the status strip and of the box "Статус управления KC-5120".
    Property<Rgb> indTxD{colors::kGrey};
    Property<Rgb> indRxD{colors::kGrey};
    Property<Rgb> indKont3{colors::kGrey};
    Property<Rgb> indKont4{colors::kGrey};
    Property<Rgb> indKont5{colors::kGrey};
    Property<Rgb> indKont6{colors::kGrey};

    // Control reset: the button Panel771 and the lamps ind_reset_sistem_zb, ind_set_drive.
    Property<Rgb> indResetSistemZb{colors::kGrey};
    Property<Rgb> indSetDrive{colors::kGrey};
    Property<Rgb> panel771{colors::kButton};

    // Item index of SetAddressKC5120: 0 = "Адрес KC-5120 = 1" ... 8 = "Адрес KC-5120 = 9".
    Property<int> setAddressKC5120{8};
    // A broadcast and a running scenario lock the address choice.
    Property<bool> setAddressKC5120Enabled{true};

    // Debug caption on the hidden panel.
    Property<std::string> label948{std::string(link_texts::kDebugChangeFlag)};
};

} // namespace darvent

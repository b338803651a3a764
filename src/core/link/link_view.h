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
    // Status strip: controller line, ModBus line, and the message that the controller fell silent.
    Property<Caption> controllerLinkText{Caption{link_texts::kConnecting, colors::kWhite}};
    Property<Caption> modbusLinkText{Caption{link_texts::kConnecting, colors::kWhite}};
    Property<Caption> silenceText{Caption{}};

    // Traffic lamps of the status strip (a command frame written, a frame passing its
    // checksum) and of the box "Статус управления KC-5120".
    Property<Rgb> transmitLamp{colors::kGrey};
    Property<Rgb> receiveLamp{colors::kGrey};
    Property<Rgb> frameAcceptedLamp{colors::kGrey}; // a status frame accepted
    Property<Rgb> commandSentLamp{colors::kGrey};   // a changed command entry sent
    Property<Rgb> acknowledgedLamp{colors::kGrey};  // the controller acknowledged
    Property<Rgb> repeatLamp{colors::kGrey};        // a command frame repeated

    // Control reset: its button and the lamps of its two steps.
    Property<Rgb> controlResetLamp{colors::kGrey};   // "Сброс управления"
    Property<Rgb> controlRestoreLamp{colors::kGrey}; // "Востановление упр."
    Property<Rgb> resetButtonFace{colors::kButton};

    // Item index of SetAddressKC5120: 0 = "Адрес KC-5120 = 1" ... 8 = "Адрес KC-5120 = 9".
    Property<int> controllerAddressItem{8};
    // A broadcast and a running scenario lock the address choice.
    Property<bool> controllerAddressChoiceEnabled{true};

    // Debug caption on the hidden panel: the exchange tick's change flag.
    Property<std::string> changeFlagText{std::string(link_texts::kDebugChangeFlag)};
};

} // namespace darvent

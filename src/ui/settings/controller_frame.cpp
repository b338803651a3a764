/*
 * Builds the controller link's frame from one local table, in which a row becomes either a lamp
 * with a caption or the reset button. Colours come from the LinkView properties and follow them
 * afterwards. The button reports its press and its release separately to LinkControls, which can
 * thus tell how long it is held. Neither the table nor its rows outlive the constructor, so the
 * handlers capture the button pointer and the controls, never a row.
 */
#include "ui/settings/controller_frame.h"

#include "core/station/station_views.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

ControllerFrame::ControllerFrame(const LinkView& link, LinkControls& controls, QWidget* parent)
    : SettingsFrame("GroupKC5120", "Статус управления KC-5120", parent)
{
    // Each objectName with the core colour it draws: the reset button's face, then the lamps
    // of the reset's two steps and of the exchange, each with its caption beside it.
    struct Item {
        const char* objectName;
        const char* text;
        const Property<Rgb>* color;
        int x;
        int y;
        bool button = false;
    };
    const Item items[] = {
        {"Panel771", "Перезагрузка управления", &link.resetButtonFace, 8, 20, true},
        {"ind_reset_sistem_zb", "Сброс управления", &link.controlResetLamp, 192, 18},
        {"ind_set_drive", "Востановление упр.", &link.controlRestoreLamp, 192, 36},
        {"IndKont3", "Принята кодограмма от KC-5120", &link.frameAcceptedLamp, 8, 58},
        {"IndKont4", "Передана кодограмма в KC-5120", &link.commandSentLamp, 8, 78},
        {"IndKont5", "Подтверждение приема от KC-5120", &link.acknowledgedLamp, 8, 98},
        {"IndKont6", "Повтор передачи кодограммы в KC-5120", &link.repeatLamp, 8, 118},
    };
    for (const Item& item : items) {
        if (item.button) {
            auto* reset = new PanelButton(item.objectName, item.text, this);
            reset->setGeometry(item.x, item.y, 176, 30);
            follow(reset, *item.color, [reset](const Rgb& c) { reset->setFace(toQColor(c)); });
            connect(reset, &PanelButton::pressed, this, [&controls, reset] {
                reset->clearFocus();
                controls.resetPressed();
            });
            // Kept apart from the press handler: without it the controls would learn that the
            // button went down but not that it came up.
            connect(reset, &PanelButton::released, this, [&controls] { controls.resetReleased(); });
            continue;
        }
        auto* lamp = new Lamp(item.objectName, this);
        lamp->move(item.x, item.y + 2);
        bindLamp(*item.color, lamp);
        // The caption begins 16 pixels right of the lamp's x, and its width ends it 8 pixels short
        // of kColumnWidth whatever x is: for x = 192 it starts at 208 and is kColumnWidth - 216
        // wide.
        makeLabel(QString(item.objectName) + "_caption", item.text, this)
            ->setGeometry(item.x + 16, item.y, kColumnWidth - 8 - item.x - 16, 16);
    }
}

} // namespace darvent

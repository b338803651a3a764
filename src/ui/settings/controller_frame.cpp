#include "ui/settings/controller_frame.h"

#include "core/station/station_views.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

ControllerFrame::ControllerFrame(const LinkView& link, LinkControls& controls, QWidget* parent)
    : SettingsFrame("GroupKC5120", "Статус управления KC-5120", parent)
{
    auto* reset = new PanelButton("Panel771", "Перезагрузка управления", this);
    reset->setGeometry(8, 20, 176, 30);
    follow(reset, link.panel771, [reset](const Rgb& c) { reset->setFace(toQColor(c)); });
    connect(reset, &PanelButton::pressed, this, [&controls, reset] {
        reset->clearFocus();
        controls.resetPressed();
    });
    connect(reset, &PanelButton::released, this, [&controls] { controls.resetReleased(); });

    struct LampRow {
        const char* name;
        const char* caption;
        const Property<Rgb>* color;
        int x;
        int y;
    };
    const LampRow lamps[] = {
        {"ind_reset_sistem_zb", "Сброс управления", &link.indResetSistemZb, 192, 18},
        {"ind_set_drive", "Востановление упр.", &link.indSetDrive, 192, 36},
        {"IndKont3", "Принята кодограмма от KC-5120", &link.indKont3, 8, 58},
        {"IndKont4", "Передана кодограмма в KC-5120", &link.indKont4, 8, 78},
        {"IndKont5", "Подтверждение приема от KC-5120", &link.indKont5, 8, 98},
        {"IndKont6", "Повтор передачи кодограммы в KC-5120", &link.indKont6, 8, 118},
    };
    for (const auto& row : lamps) {
        auto* lamp = new Lamp(row.name, this);
        lamp->move(row.x, row.y + 2);
        bindLamp(*row.color, lamp);
        makeLabel(QString(row.name) + "_caption", row.caption, this)
            ->setGeometry(row.x + 16, row.y, kColumnWidth - 8 - row.x - 16, 16);
    }
}

} // namespace darvent

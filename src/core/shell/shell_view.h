// What the main window shell shows apart from the subsystems' own state: caption,
// timer-precision text, status-strip captions owned by later subsystems, tab images and
// the maximising at the first activation.
#pragma once

#include <string>

#include "core/common/caption.h"
#include "core/common/property.h"

namespace darvent {

struct ShellView {
    Property<std::string> caption;
    Property<std::string> timerPrecisionText{std::string("Точность системного таймера =")};
    // Fault caption of the overview: hidden until a device reports a fault.
    Property<Caption> blockFaultText{Caption{"Неисправность в системе ZB!", colors::kRed, false}};
    // Shown while the input simulation's contacts replace the real ones.
    Property<Caption> inputSimulationCaption{
        Caption{"Имитация входов: реальные входы не учитываются", colors::kRed, false}};
    // Shown while the system's default output plays in place of a stored one that is missing
    // (the sound output's note).
    Property<Caption> soundOutputCaption{Caption{std::string(), colors::kYellow, false}};
    // Shown in red while journal lines cannot be written to the file ("Журнал не
    // записывается: <reason>"); hidden again once a write succeeds.
    Property<Caption> journalWriteCaption{Caption{std::string(), colors::kRed, false}};
    // Shown in red while the settings the station holds come from a load that stopped part-way
    // ("Настройки загружены не полностью: <file, section, key>"), until a load or a save succeeds.
    Property<Caption> settingsLoadCaption{Caption{std::string(), colors::kRed, false}};
    // Shown in red after a start that followed a run which did not end in order ("Предыдущий
    // запуск станции завершён аварийно (начат …)"), until the operator's first click or key.
    Property<Caption> previousRunCaption{Caption{std::string(), colors::kRed, false}};
    // Image index of the tab headers "Контроль" and "Настройка" (4 = no image).
    Property<int> overviewTabImage{4};
    Property<int> settingsTabImage{4};
    // Set once at the first activation; the window then scales its pages to the area it gets.
    Property<bool> maximized{false};
};

} // namespace darvent

/*
 * Assembles one scenario tab on a canvas of fixed design size: eight panels for consecutive
 * groups, the priority caption and the service panels, with the tab layout choosing source, first
 * group and simulated part. Values travel from the core properties to the widgets through follow
 * and bindLamp. In the other direction a simulation check box writes its flag at once, while the
 * two buttons call ScenarioOperations. The build methods store nothing in the tab: their signal
 * handlers capture references to core objects, which must therefore outlive it.
 */
#include "ui/scenario/scenario_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "core/station/housekeeping_tick.h"
#include "core/link/link_view.h"
#include "core/modbus/modbus_view.h"
#include "core/scenario/input_simulation.h"
#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_tables.h"
#include "core/scenario/scenario_view.h"
#include "core/state/overview.h"
#include "ui/page_scaler.h"
#include "ui/scenario/scenario_group_panel.h"
#include "ui/scenario/scenario_object_names.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

namespace L = scenario_layout;

// The children's positions are given in pixels of this size. paintEvent divides the actual height
// by kCanvasHeight to find the scale, so a change here also moves the grid and the rule against
// the panels.
constexpr int kCanvasWidth = 1275;
constexpr int kCanvasHeight = 645;

// The tab's background: a dark steel gradient under a fine grid, drawn by the program. Drawn
// anew for the part that needs it rather than kept as a picture of the whole tab (3 MB a tab).
class BackgroundCanvas final : public QWidget {
public:
    explicit BackgroundCanvas(const QString& name)
    {
        setObjectName(name);
        setFixedSize(kCanvasWidth, kCanvasHeight);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QRect area = event->rect();
        QPainter p(this);
        // The gradient spans the full height and not just the area being painted, so strips
        // repainted at different times join without a visible seam.
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0.0, QColor(38, 46, 58));
        shade.setColorAt(1.0, QColor(14, 18, 24));
        p.fillRect(area, shade);
        // The grid and the rule keep their places on the design picture at any scale.
        const double scale = double(height()) / kCanvasHeight;
        const double grid = kGrid * scale;
        p.setPen(QColor(255, 255, 255, 14));
        // Starts at the last grid line at or before the area's left edge, so partial repaints hit
        // the same lines. At scale 1 an area starting at x = 50 gives floor(50 / 16) * 16 = 48,
        // then 64, 80 and so on; at scale 1.5 the pitch is 24.
        for (double x = std::floor(area.left() / grid) * grid; x <= area.right(); x += grid)
            p.drawLine(QLineF(x, area.top(), x, area.bottom()));
        for (double y = std::floor(area.top() / grid) * grid; y <= area.bottom(); y += grid)
            p.drawLine(QLineF(area.left(), y, area.right(), y));
        p.setPen(QColor(0, 170, 170, 60));
        // Rounded to a whole pixel: 80 on the design picture becomes 120 at scale 1.5.
        const int rule = static_cast<int>(std::lround(80 * scale));
        p.drawLine(area.left(), rule, area.right(), rule);
    }

private:
    static constexpr int kGrid = 16;
};

QFrame* servicePanel(const char* name, int left, bool black, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(left, L::kServicePanelTop, L::kServicePanelWidth, L::kServicePanelHeight);
    // Without this a plain child QFrame leaves its background unpainted, and the palette's Window
    // colour set below would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, black ? QColor(0, 0, 0) : QColor(63, 63, 63));
    panel->setPalette(p);
    // Hidden explicitly, so that showing the canvas does not show the panel with it; the caller
    // ties its visibility to a property.
    panel->hide();
    return panel;
}

QLabel* smallLabel(const QString& name, const QString& text, int x, int y, int w, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Fixed captions pass an empty name and keep no objectName, so they cannot be found by one.
    if (!name.isEmpty())
        label->setObjectName(name);
    setTextColor(label, Qt::white);
    setTextLook(label, false, 9);
    label->setGeometry(x, y, w, 12);
    return label;
}

void followText(QLabel* label, const Property<std::string>& text)
{
    follow(label, text, [label](const std::string& t) { label->setText(QString::fromStdString(t)); });
}

} // namespace

ScenarioTab::ScenarioTab(const ScenarioTabLayout& tab, ScenarioTabParts parts, QWidget* parent) : QScrollArea(parent)
{
    const ScenarioTabNames& names = scenarioTabNames(tab.simulated);
    setObjectName(names.page);
    // The canvas fills the page exactly at the page factor: no frame to make room for.
    setFrameShape(QFrame::NoFrame);
    auto* canvas = new BackgroundCanvas(QString(names.page) + "_canvas");
    new PageScaler(canvas);

    auto* priority = new QLabel(canvas);
    priority->setObjectName(names.priorityLabel);
    setTextColor(priority, Qt::white);
    setTextLook(priority, true);
    priority->setGeometry(L::kPriorityLeft, L::kPriorityTop, 200, 18);
    followText(priority, parts.view.priorityCaption[static_cast<std::size_t>(sourceIndex(tab.source))]);

    // The index i sets the place on the canvas and firstGroup + i the group shown: with firstGroup
    // 9 the panel at place 0 holds group 9 and the one at place 7 holds group 16.
    for (int i = 0; i < 8; ++i) {
        auto* panel = new ScenarioGroupPanel(tab.source, tab.firstGroup + i, parts.tables, parts.operations, canvas);
        panel->move(L::panelLeft(i), L::panelTop(i));
    }

    buildSimulationPanel(tab, parts, canvas);
    buildMonitorPanel(tab, parts, canvas);
    if (tab.source == Source::DK)
        buildDiagnosticPanel(parts, canvas);
    if (tab.source == Source::MB)
        buildModbusLamps(parts, canvas);
    // The canvas has no parent until here; the scroll area now takes ownership of it. It goes in
    // last because a child added to a widget already on screen stays hidden until it is shown
    // itself.
    setWidget(canvas);
}

// Each check box is tied both ways to one flag of the tab's simulated part. Ticking a box changes
// only that flag; the part as a whole is handed to the operations by the two buttons.
void ScenarioTab::buildSimulationPanel(const ScenarioTabLayout& tab, ScenarioTabParts& parts, QWidget* canvas)
{
    const ScenarioTabNames& names = scenarioTabNames(tab.simulated);
    auto* panel = servicePanel(names.simulationPanel, L::kSimulationPanelLeft, false, canvas);
    follow(panel, parts.simulation.simulationPanelsVisible, [panel](bool on) { panel->setVisible(on); });
    auto& boxes = parts.simulation.boxes[static_cast<std::size_t>(tab.simulated)];
    for (int k = 0; k < 8; ++k) {
        auto* box = new QCheckBox(QString::number(tab.firstSimulationCaption + k), panel);
        box->setObjectName(QString("CheckBox%1").arg(names.firstSimulationBox + k));
        setTextColor(box, Qt::white);
        setTextLook(box, false, 9);
        box->setGeometry(4 + k * L::kSimulationBoxPitch, 1, 36, 16);
        // A reference to the element inside the simulation, not to a local: the toggled handler
        // below captures it by reference and still reaches the flag after this method has
        // returned.
        auto& flag = boxes[static_cast<std::size_t>(k)];
        // A change from the core moves the box, and a click comes back here through the flag. In
        // the second case both already agree, so the exchange stops instead of circling.
        follow(box, flag, [box](bool on) {
            if (box->isChecked() != on)
                box->setChecked(on);
        });
        connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag.set(on); });
    }
    // The buttons take the panel's small type and the room it needs with the style's margins.
    auto* apply = new QPushButton("Применить", panel);
    apply->setObjectName(names.applyButton);
    setTextLook(apply, false, 9);
    apply->setGeometry(4, 20, 76, 17);
    auto* reset = new QPushButton("Сброс", panel);
    reset->setObjectName(names.resetButton);
    setTextLook(reset, false, 9);
    reset->setGeometry(84, 20, 50, 17);
    const SimulatedPart part = tab.simulated;
    // Taken out of parts for the handlers: parts belongs to the constructor call and is gone by
    // the time a button is clicked, while the operations object it refers to remains.
    ScenarioOperations& operations = parts.operations;
    connect(apply, &QPushButton::clicked, apply, [apply, &operations, part] {
        // A focused push button answers to the space bar, so the focus is dropped to keep a later
        // key press from repeating the action.
        apply->clearFocus();
        operations.applySimulation(part);
    });
    connect(reset, &QPushButton::clicked, reset, [reset, &operations, part] {
        reset->clearFocus();
        operations.resetSimulation(part);
    });
    // The stem is the text the label is created with; followText puts the simulation's status text
    // in its place.
    auto* status = smallLabel(names.statusLabel, kStepAutoStem, 140, 22, 172, panel);
    followText(status, parts.simulation.statusText);
}

void ScenarioTab::buildMonitorPanel(const ScenarioTabLayout& tab, ScenarioTabParts& parts, QWidget* canvas)
{
    auto* panel = servicePanel(scenarioTabNames(tab.simulated).monitorPanel, L::kMonitorPanelLeft, true, canvas);
    follow(panel, parts.simulation.monitorPanelsVisible, [panel](bool on) { panel->setVisible(on); });
    smallLabel(QString(), "Контроль входного сигнала оповещения", 4, 1, 300, panel);
    for (int k = 0; k < 8; ++k) {
        const int group = tab.firstGroup + k;
        smallLabel(QString(), QString("In%1").arg(group), 8 + k * 38, 15, 30, panel);
        auto* lamp = new Lamp(monitorLampName(tab.source, group), panel, Lamp::Shape::Bar);
        lamp->setGeometry(8 + k * 38, 30, 20, 5);
        // Without contact lamps the lamp still exists under its name, but nothing drives its
        // colour.
        if (!parts.contactLamps)
            continue;
        // Groups count from 1 and the lamp arrays from 0: group 9 reads element 8. The KC tabs
        // share one array, each taking its own eight elements through firstGroup.
        const auto index = static_cast<std::size_t>(group - 1);
        const ContactLamps& lamps = *parts.contactLamps;
        switch (tab.source) {
        case Source::DK:
            bindLamp(lamps.dk[index], lamp);
            break;
        case Source::KC:
            bindLamp(lamps.kc[index], lamp);
            break;
        case Source::MB:
            bindLamp(lamps.mb[index], lamp);
            break;
        }
    }
}

// Shown and hidden together with the simulation panels, by the same property, and not with the
// input monitor beside it.
void ScenarioTab::buildDiagnosticPanel(ScenarioTabParts& parts, QWidget* canvas)
{
    auto* panel = servicePanel("Panel_StatUpravl", L::kStatUpravlLeft, true, canvas);
    follow(panel, parts.simulation.simulationPanelsVisible, [panel](bool on) { panel->setVisible(on); });
    // Each caption's objectName with the core text it shows.
    const DiagnosticCaptions* d = parts.diagnostics;
    struct DiagnosticLabel {
        const char* objectName;
        const char* text;
        int x;
        int y;
        int width;
        const Property<std::string>* shows;
    };
    const DiagnosticLabel labels[] = {
        {"Label664", "ChoiceBlok =", 4, 1, 90, d ? &d->blockChoiceText : nullptr},
        {"Label665", "SetPage 0  =", 4, 14, 90, d ? &d->alertGroupMaskText : nullptr},
        {"Label666", "AddrOpov  =", 4, 27, 90, d ? &d->sourceAddressText : nullptr},
        {"Label667", "Broadcast  =", 96, 1, 90, d ? &d->broadcastText : nullptr},
        {"Label948", "fl_change_buf_txd_zb =", 96, 14, 128, parts.link ? &parts.link->changeFlagText : nullptr},
    };
    for (const DiagnosticLabel& c : labels) {
        QLabel* label = smallLabel(c.objectName, c.text, c.x, c.y, c.width, panel);
        if (c.shows)
            followText(label, *c.shows);
    }
    // One index picks the name, the caption and the sourceLamp element, so the order DK, KC, MB
    // must stay the same in all three.
    const char* lamps[] = {"ind_work_dk", "ind_work_kc", "ind_work_mb"};
    const char* captions[] = {"DK", "KC", "MB"};
    for (int i = 0; i < 3; ++i) {
        smallLabel(QString(), captions[i], 226 + i * 30, 14, 24, panel);
        auto* lamp = new Lamp(lamps[i], panel, Lamp::Shape::Bar);
        lamp->setGeometry(226 + i * 30, 29, 20, 5);
        bindLamp(parts.view.sourceLamp[static_cast<std::size_t>(i)], lamp);
    }
}

void ScenarioTab::buildModbusLamps(const ScenarioTabParts& parts, QWidget* canvas)
{
    struct LampRow {
        const char* name;
        const char* caption;
        const Property<Rgb>* color;
    };
    const LampRow rows[] = {
        {"ind_txd_mb", modbus_texts::kTxdLamp, parts.modbus ? &parts.modbus->transmitLamp : nullptr},
        {"ind_rxd_mb", modbus_texts::kRxdLamp, parts.modbus ? &parts.modbus->receiveLamp : nullptr},
    };
    // Each row takes 110 pixels: the lamp at left, its caption from left + 26 to left + 106, then
    // a gap of 4 before the next lamp.
    int left = L::kModbusLampsLeft;
    for (const LampRow& row : rows) {
        auto* lamp = new Lamp(row.name, canvas, Lamp::Shape::Bar);
        lamp->setGeometry(left, L::kPriorityTop + 5, 20, 8);
        auto* caption = new QLabel(row.caption, canvas);
        caption->setObjectName(QString(row.name) + "_caption");
        setTextColor(caption, Qt::white);
        caption->setGeometry(left + 26, L::kPriorityTop, 80, 18);
        if (row.color)
            bindLamp(*row.color, lamp);
        left += 110;
    }
}

} // namespace darvent

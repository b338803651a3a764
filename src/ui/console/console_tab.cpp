/*
 * Builds the zone console page once, in the constructor: a scrolling two-column grid of block
 * strips, then the two switches that act beside it. Each strip wires its own zones, so this code
 * only places them and passes on the shared view and controls. The switches work the same way as a
 * zone button: colours are followed from the station's view, and presses and releases are reported
 * to `StateControls`. All positions are design pixels, which the page scaler works from.
 */
#include "ui/console/console_tab.h"

#include <QLabel>
#include <QScrollArea>

#include "ui/console/block_strip.h"
#include "ui/page_scaler.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {
constexpr int kRowStep = 104;
constexpr int kColumnGap = 8;
constexpr int kButtonsLeft = 990;
// The area the page's controls take, the player's included.
constexpr int kDesignWidth = 1275;
constexpr int kDesignHeight = 640;
} // namespace

ConsoleTab::ConsoleTab(const StateViews& state, QWidget* parent) : QWidget(parent)
{
    setObjectName("TabSheet2");
    darkBackground(this);
    // The page's controls, the player's included (it places itself later), scale together.
    new PageScaler(this, true, QSize(kDesignWidth, kDesignHeight));
    StateControls& controls = state.controls;

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("ScrollBox1");
    // Left of the player's captions, which start at 974.
    m_scroll->setGeometry(2, 6, 970, 625);
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strips = new QWidget;
    strips->setObjectName("ScrollBox1Contents");
    darkBackground(strips);
    // Odd blocks in the left column, even blocks in the right one.
    strips->setFixedSize(2 * BlockStrip::kWidth + kColumnGap + 4, 32 * kRowStep + 2);
    // Two strips share a row: block 1 is column 0, row 0, block 2 is column 1, row 0. Block 64
    // lands in column 1, row 31, at (480, 3226), and ends at (950, 3323), inside the 952 by 3330
    // contents.
    for (int n = 1; n <= kBlockCount; ++n) {
        auto* strip = new BlockStrip(n, state.console, controls, strips);
        const int column = (n - 1) % 2;
        const int row = (n - 1) / 2;
        strip->move(2 + column * (BlockStrip::kWidth + kColumnGap), 2 + row * kRowStep);
        m_strips[static_cast<std::size_t>(n - 1)] = strip;
    }
    // The contents were made without a parent; the scroll area takes ownership of them here.
    m_scroll->setWidget(strips);

    // One row per switch, so both are built by the same loop; the lamp and face pointers refer to
    // the station's own properties.
    struct Switch {
        const char* caption;
        const char* lampName;
        const char* buttonName;
        const Property<Rgb>* lamp;
        const Property<Rgb>* face;
        void (StateControls::*press)();
        int left;
    };
    const Switch switches[] = {
        {"ALL", "Shape9", "Panel87", &state.console.allLamp, &state.console.allButtonFace, &StateControls::pressAll,
         kButtonsLeft},
        {"BROADCAST", "Shape514", "Panel69", &state.console.broadcastLamp, &state.console.broadcastButtonFace,
         &StateControls::pressBroadcast, kButtonsLeft + 110},
    };
    for (const Switch& s : switches) {
        auto* label = makeLabel(QString("Label%1").arg(s.caption), s.caption, this);
        label->setAlignment(Qt::AlignCenter);
        // Centred over the button, with room for the caption at every scale.
        label->setGeometry(s.left + 15 - 50, 10, 100, 18);
        setTextLook(label, true);
        auto* lamp = new Lamp(s.lampName, this);
        lamp->setFixedSize(10, 10);
        lamp->move(s.left + 10, 32);
        bindLamp(*s.lamp, lamp);
        auto* button = new PanelButton(s.buttonName, QString(), this);
        button->setGeometry(s.left, 48, 30, 30);
        follow(button, *s.face, [button](const Rgb& c) { button->setFace(toQColor(c)); });
        // The member pointer is copied into the handler, since `switches` ends with the
        // constructor.
        connect(button, &PanelButton::pressed, this, [&controls, press = s.press] { (controls.*press)(); });
        connect(button, &PanelButton::released, this, [&controls] { controls.consoleButtonReleased(); });
    }
}

} // namespace darvent

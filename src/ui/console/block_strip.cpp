/*
 * Lays out a block's eight zones in the constructor, which is all the work done here; afterwards
 * the strip runs on its connections. Colours come in from the station's view through `bindLamp`
 * and `follow`, while presses and releases go out to `StateControls`. The handlers set no colour
 * themselves.
 */
#include "ui/console/block_strip.h"

#include <QLabel>

#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {
constexpr int kFirstColumn = 58;
constexpr int kColumnStep = 50;
constexpr int kButtonSize = 30;
constexpr int kLampSize = 10;
} // namespace

QString BlockStrip::buttonName(int block, int k) { return QString("BtZone%1_%2").arg(block).arg(k); }

QString BlockStrip::lampName(int block, int k) { return QString("IndZone%1_%2").arg(block).arg(k); }

BlockStrip::BlockStrip(int block, const ZoneConsoleView& view, StateControls& controls, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QString("BlockStrip%1").arg(block));
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);
    setFace(this, QColor(0x3b, 0x3b, 0x3b));

    // The strip keeps its fixed label: a device's name is shown only on "Контроль".
    auto* label = makeLabel(QString("LabelZB%1").arg(block), QString("ZB%1").arg(block), this);
    label->setGeometry(8, 6, 46, 18);
    setTextColor(label, Qt::white);
    setTextLook(label, true);

    for (int k = 1; k <= kZoneCount; ++k) {
        // SP1 starts at 58 and SP8 at 58 + 50 * 7 = 408, so the last button ends at 438, inside
        // the strip's width of 470.
        const int x = kFirstColumn + kColumnStep * (k - 1);
        // Blocks and zones count from 1, the arrays from 0: block 64, SP8 is `zones[63][7]`.
        const ZoneButtonView& zone = view.zones[static_cast<std::size_t>(block - 1)][static_cast<std::size_t>(k - 1)];
        auto* sp = makeLabel(QString("LabelSP%1_%2").arg(block).arg(k), QString("SP%1").arg(k), this);
        sp->setAlignment(Qt::AlignCenter);
        sp->setGeometry(x - 5, 10, kButtonSize + 10, 16);

        auto* lamp = new Lamp(lampName(block, k), this);
        lamp->setFixedSize(kLampSize, kLampSize);
        lamp->move(x + (kButtonSize - kLampSize) / 2, 31);
        bindLamp(zone.lamp, lamp);
        m_lamps[static_cast<std::size_t>(k - 1)] = lamp;

        auto* button = new PanelButton(buttonName(block, k), QString(), this);
        button->setGeometry(x, 50, kButtonSize, kButtonSize);
        follow(button, zone.face, [button](const Rgb& c) { button->setFace(toQColor(c)); });
        // `block` and `k` are copied because both are gone when the button is pressed; `controls`
        // is held by reference and must outlive the strip.
        connect(button, &PanelButton::pressed, this, [&controls, block, k] { controls.pressZone(block, k); });
        connect(button, &PanelButton::released, this, [&controls] { controls.consoleButtonReleased(); });
        m_buttons[static_cast<std::size_t>(k - 1)] = button;
    }
}

} // namespace darvent

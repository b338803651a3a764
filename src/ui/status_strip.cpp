#include "ui/status_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <cmath>

#include "core/link/link_view.h"
#include "core/shell/shell_view.h"
#include "ui/elided_label.h"
#include "ui/page_scaler.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

#include "core/config/settings_progress.h"

namespace darvent {

StatusStrip::StatusStrip(const LinkView& link, const ShellView& shell, const SettingsProgress* progress,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName("StatusStrip");
    setFace(this, QColor(0x2b, 0x2b, 0x2b));
    m_row = new QHBoxLayout(this);
    QHBoxLayout* row = m_row;

    // The strip's items in their order, each objectName with the core state it draws. The
    // loading caption and the gauge follow the settings job's progress and show with it.
    struct Item {
        const char* objectName;
        const Property<Caption>* caption = nullptr;
        const Property<std::string>* progressText = nullptr;
        const Property<int>* progressValue = nullptr;
        const Property<Rgb>* lamp = nullptr;
        const char* lampText = nullptr;
        int minimumWidth = 0; // kept while the caption shows a text; empty, it takes no room
        bool whole = false;   // a warning the operator must read in full is never cut
        bool yields = false;  // takes only the room the others leave, so it is cut first
        bool loading = false; // shown only while a settings job runs
        bool gauge = false;
    };
    const Item items[] = {
        {.objectName = "Label586", .caption = &link.controllerLinkText},
        {.objectName = "Label938", .caption = &link.modbusLinkText},
        {.objectName = "Label590", .caption = &link.silenceText, .minimumWidth = 240},
        {.objectName = "MessageErrorZB", .caption = &shell.blockFaultText},
        {.objectName = "InputSimulationWarning", .caption = &shell.inputSimulationCaption, .whole = true},
        {.objectName = "JournalWriteWarning", .caption = &shell.journalWriteCaption},
        {.objectName = "SettingsLoadWarning", .caption = &shell.settingsLoadCaption},
        {.objectName = "PreviousRunWarning", .caption = &shell.previousRunCaption, .whole = true},
        {.objectName = "SoundOutputNote", .caption = &shell.soundOutputCaption, .yields = true},
        {.objectName = "Label591", .progressText = progress ? &progress->caption : nullptr, .loading = true},
        {.objectName = "Gauge1",
         .progressValue = progress ? &progress->percent : nullptr,
         .loading = true,
         .gauge = true},
        {.objectName = "IndTxD", .lamp = &link.transmitLamp, .lampText = "TxD"},
        {.objectName = "IndRxD", .lamp = &link.receiveLamp, .lampText = "RxD"},
    };
    const auto showWithProgress = [progress](QWidget* widget) {
        if (progress)
            follow(widget, progress->visible, [widget](bool visible) { widget->setVisible(visible); });
        else
            widget->hide();
    };
    for (const Item& item : items) {
        if (item.lamp) {
            if (m_lamps.empty())
                row->addStretch(1);
            auto* lamp = new Lamp(item.objectName, this);
            lamp->standOnPlainFace();
            bindLamp(*item.lamp, lamp);
            m_lamps.push_back(lamp);
            row->addWidget(lamp);
            row->addWidget(makeLabel(QString(item.objectName) + "_caption", item.lampText, this));
        } else if (item.gauge) {
            auto* gauge = new QProgressBar(this);
            gauge->setObjectName(item.objectName);
            m_gauge = gauge;
            if (item.progressValue) {
                gauge->setRange(0, 100);
                follow(gauge, *item.progressValue, [gauge](int value) { gauge->setValue(value); });
            }
            showWithProgress(gauge);
            row->addWidget(gauge);
        } else {
            // A caption never widens the strip, and with it the window: it is cut with "…"
            // where the row is short of room. The simulation warning keeps its whole text (the
            // others give way), and so does the note of a previous run's crash, shown only until
            // the operator's first click or key; each fits beside the shortest captions on the
            // smallest screen.
            QLabel* label = nullptr;
            if (item.whole) {
                label = new QLabel(this);
                label->setObjectName(item.objectName);
            } else {
                label = new ElidedLabel(item.objectName, this);
            }
            if (item.caption)
                bindCaption(*item.caption, label);
            if (item.minimumWidth > 0) {
                m_minimumWidths.push_back({label, item.minimumWidth});
                const int width = item.minimumWidth;
                if (item.caption)
                    follow(label, *item.caption, [this, label, width](const Caption&) { keepRoom(label, width); });
            }
            if (item.loading) {
                setTextColor(label, Qt::white);
                if (item.progressText)
                    follow(label, *item.progressText,
                           [label](const std::string& text) { label->setText(QString::fromStdString(text)); });
                showWithProgress(label);
            }
            if (item.yields) {
                // The link and fault captions keep their room; the note has the rest.
                label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                row->addWidget(label, 100);
            } else {
                row->addWidget(label);
            }
        }
    }
    m_designFont = font();
    m_lampSize = m_lamps.front()->size();
    setScale(1.0);
}

void StatusStrip::setScale(double factor)
{
    const auto scaled = [factor](int length) { return static_cast<int>(std::lround(length * factor)); };
    setFont(PageScaler::scaledFont(m_designFont, factor));
    m_row->setContentsMargins(scaled(8), scaled(3), scaled(8), scaled(3));
    m_row->setSpacing(scaled(16));
    m_gauge->setFixedWidth(scaled(120));
    m_scale = factor;
    for (const auto& [label, width] : m_minimumWidths)
        keepRoom(label, width);
    for (Lamp* lamp : m_lamps)
        lamp->setFixedSize(scaled(m_lampSize.width()), scaled(m_lampSize.height()));
}

void StatusStrip::keepRoom(QLabel* label, int designWidth)
{
    // The line's silence warning has its room whenever it shows; while the line is well, the
    // captions after it (the sound output note) may use that room.
    label->setMinimumWidth(label->text().isEmpty() ? 0 : static_cast<int>(std::lround(designWidth * m_scale)));
}

} // namespace darvent

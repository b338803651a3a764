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

#include "core/config/settings_job.h"

namespace darvent {

StatusStrip::StatusStrip(const LinkView& link, const ShellView& shell, const SettingsProgress* progress,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName("StatusStrip");
    setFace(this, QColor(0x2b, 0x2b, 0x2b));
    m_row = new QHBoxLayout(this);
    QHBoxLayout* row = m_row;

    struct CaptionRow {
        const char* name;
        const Property<Caption>* caption;
        int minimumWidth;
        bool whole; // a warning the operator must read in full is never cut
    };
    const CaptionRow captions[] = {
        {"Label586", &link.label586, 0, false},
        {"Label938", &link.label938, 0, false},
        {"Label590", &link.label590, 240, false},
        {"MessageErrorZB", &shell.messageErrorZB, 0, false},
        {"InputSimulationWarning", &shell.inputSimulationCaption, 0, true},
        {"Label591", &shell.label591, 0, false},
    };
    for (const auto& c : captions) {
        // A caption never widens the strip, and with it the window: it is cut with "…"
        // where the row is short of room. The simulation warning keeps its whole text (the
        // others give way); it fits beside the shortest captions on the smallest screen.
        QLabel* label = nullptr;
        if (c.whole) {
            label = new QLabel(this);
            label->setObjectName(c.name);
        } else {
            label = new ElidedLabel(c.name, this);
        }
        if (c.minimumWidth > 0)
            m_minimumWidths.push_back({label, c.minimumWidth});
        bindCaption(*c.caption, label);
        row->addWidget(label);
    }
    auto* gauge = new QProgressBar(this);
    gauge->setObjectName("Gauge1");
    m_gauge = gauge;
    follow(gauge, shell.gauge1Visible, [gauge](bool visible) { gauge->setVisible(visible); });
    if (progress) {
        gauge->setRange(0, 100);
        follow(gauge, progress->gauge1, [gauge](int value) { gauge->setValue(value); });
        follow(gauge, progress->visible, [gauge](bool visible) { gauge->setVisible(visible); });
        // The caption says what the job is doing, and shows and hides with the bar.
        auto* loading = findChild<QLabel*>("Label591");
        follow(loading, progress->label591,
               [loading](const std::string& text) { loading->setText(QString::fromStdString(text)); });
        follow(loading, progress->visible, [loading](bool visible) { loading->setVisible(visible); });
    }
    row->addWidget(gauge);
    row->addStretch(1);
    for (auto [name, caption, color] :
         {std::tuple{"IndTxD", "TxD", &link.indTxD}, std::tuple{"IndRxD", "RxD", &link.indRxD}}) {
        auto* lamp = new Lamp(name, this);
        lamp->standOnPlainFace();
        bindLamp(*color, lamp);
        m_lamps.push_back(lamp);
        row->addWidget(lamp);
        row->addWidget(makeLabel(QString(name) + "_caption", caption, this));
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
    for (const auto& [label, width] : m_minimumWidths)
        label->setMinimumWidth(scaled(width));
    for (Lamp* lamp : m_lamps)
        lamp->setFixedSize(scaled(m_lampSize.width()), scaled(m_lampSize.height()));
}

} // namespace darvent

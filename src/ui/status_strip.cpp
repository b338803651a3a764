#include "ui/status_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "core/link/link_view.h"
#include "core/shell/shell_view.h"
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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(16);

    struct CaptionRow {
        const char* name;
        const Property<Caption>* caption;
        int minimumWidth;
    };
    const CaptionRow captions[] = {
        {"Label586", &link.label586, 0},   {"Label938", &link.label938, 0},
        {"Label590", &link.label590, 240}, {"MessageErrorZB", &shell.messageErrorZB, 0},
        {"InputSimulationWarning", &shell.inputSimulationCaption, 0},
        {"Label591", &shell.label591, 0},
    };
    for (const auto& c : captions) {
        auto* label = makeLabel(c.name, "", this);
        if (c.minimumWidth > 0)
            label->setMinimumWidth(c.minimumWidth);
        bindCaption(*c.caption, label);
        row->addWidget(label);
    }
    auto* gauge = new QProgressBar(this);
    gauge->setObjectName("Gauge1");
    gauge->setFixedWidth(120);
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
        row->addWidget(lamp);
        row->addWidget(makeLabel(QString(name) + "_caption", caption, this));
    }
}

} // namespace darvent

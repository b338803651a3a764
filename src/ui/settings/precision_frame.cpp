#include "ui/settings/precision_frame.h"

#include <QLabel>

#include "core/shell/shell_view.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

PrecisionFrame::PrecisionFrame(const ShellView& shell, QWidget* parent)
    : SettingsFrame("GroupPrecision", QString(), parent)
{
    auto* label589 = makeLabel("Label589", "", this);
    label589->setGeometry(8, 4, kColumnWidth - 16, 18);
    follow(label589, shell.label589,
           [label589](const std::string& text) { label589->setText(QString::fromStdString(text)); });
}

} // namespace darvent

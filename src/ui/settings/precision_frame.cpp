/*
 * Shows one line of text that follows the shell's timer precision text; the label starts empty,
 * and the frame takes no input and passes nothing back.
 */
#include "ui/settings/precision_frame.h"

#include <QLabel>

#include "core/shell/shell_view.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

PrecisionFrame::PrecisionFrame(const ShellView& shell, QWidget* parent)
    : SettingsFrame("GroupPrecision", QString(), parent)
{
    auto* precision = makeLabel("Label589", "", this);
    precision->setGeometry(8, 4, kColumnWidth - 16, 18);
    follow(precision, shell.timerPrecisionText,
           [precision](const std::string& text) { precision->setText(QString::fromStdString(text)); });
}

} // namespace darvent

// The block status window `TForm2`: the front panel of one zone amplifier block (display,
// RS-485 and battery lamps, SPEAKER and LINE CHECKER lamps, the legend), modal and
// alpha-blended, following the station's block status every 100 ms while open.
#pragma once

#include <QDialog>

#include "core/state/state_controls.h"

class QPushButton;
class QTextEdit;

namespace darvent {

class BlockStatusWindow final : public QDialog {
    Q_OBJECT
public:
    BlockStatusWindow(const BlockStatusView& view, StateControls& controls, QWidget* parent = nullptr);

    // Shows the window modally; returns when it closes. The station hears of the closing
    // however it happens.
    void runModal();

    // Where a picture of the station folder is looked for: the folder itself (the current
    // folder), then beside the program, then where the pictures are installed.
    static QString locatePicture(const QString& relativePath);

private:
    void showPicture(const std::string& relativePath);

    StateControls& m_controls;
    QPushButton* m_btStatus = nullptr;
    QTextEdit* m_legend = nullptr;
};

} // namespace darvent

// Qt implementations of the station's dialogs, and the locale's decimal separator.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "core/shell/dialogs.h"

namespace darvent {

// The decimal separator of the operator's locale (a comma in Russian).
std::string localeDecimalSeparator();

// Message boxes and file dialogs stand on top of the window the operator is looking at.
class QtDialogs final : public Dialogs {
public:
    QtDialogs();
    ~QtDialogs() override;
    // Informing boxes are window-modal to this window, which may be set after construction.
    // One asked for before the window exists or is shown (the journal's start-up error)
    // waits, and appears on top of the window once it has become active.
    void setOwnerWindow(QWidget* owner);
    void inform(const std::string& text, DialogIcon icon) override;
    void informAndWait(const std::string& text, DialogIcon icon) override;
    Answer askYesNo(const std::string& text, DialogIcon icon) override;
    FailedSaveAnswer askAfterFailedSave(const std::string& text, DialogIcon icon) override;
    std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                              const std::string& defaultSuffix) override;

private:
    struct WaitingBox {
        std::string text;
        DialogIcon icon;
    };
    void showInforming(const WaitingBox& box, QWidget* owner);
    void showWaitingBoxes();
    QWidget* parentForWaitingBox() const;

    QPointer<QWidget> m_owner;
    std::unique_ptr<QObject> m_ownerWatch; // hears of the owner's activation
    std::vector<WaitingBox> m_waiting;
};

} // namespace darvent

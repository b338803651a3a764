// Message boxes and file choices. Boxes that only inform never block the caller (they may
// be raised inside a timer handler); questions block, because the caller needs the answer.
#pragma once

#include <optional>
#include <string>

namespace darvent {

enum class DialogIcon { None, Information, Warning, Error };
enum class Answer { Yes, No };
// What to do when the settings could not be saved as the window closes.
enum class FailedSaveAnswer {
    Retry,              // "Повторить": try the save again
    CloseWithoutSaving, // "Закрыть без сохранения": the changes are given up
    Cancel,             // "Отмена": the window stays open
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows a box with an OK button and returns at once.
    virtual void inform(const std::string& text, DialogIcon icon) = 0;
    // Shows a box and waits until the operator closes it; only for moments when nothing
    // else may go on (a failure that ends the program).
    virtual void informAndWait(const std::string& text, DialogIcon icon) { inform(text, icon); }
    // Asks a Yes/No question and waits for the answer.
    virtual Answer askYesNo(const std::string& text, DialogIcon icon) = 0;
    // Asks what to do about a save that failed on closing and waits for the answer; the
    // buttons read "Повторить", "Закрыть без сохранения" and "Отмена".
    virtual FailedSaveAnswer askAfterFailedSave(const std::string& text, DialogIcon icon) = 0;
    // File choices; nothing when the operator cancels.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::string& defaultSuffix) = 0;
};

} // namespace darvent

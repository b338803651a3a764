// Message boxes and file choices. Boxes that only inform never block the caller (they may
// be raised inside a timer handler); questions block, because the caller needs the answer.
#pragma once

#include <optional>
#include <string>

namespace darvent {

enum class DialogIcon { None, Information, Warning, Error };
enum class Answer { Yes, No };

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
    // File choices; nothing when the operator cancels.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title, const std::string& filter) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& filter,
                                                      const std::string& defaultSuffix) = 0;
};

} // namespace darvent

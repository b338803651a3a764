/*
 * Words the question put when a save on closing fails, and repeats the save until it goes through
 * or the operator gives up on it; only Cancel keeps the window open.
 */
#include "core/config/settings_file.h"

namespace darvent {

std::string failedSaveOnCloseMessage(const std::string& failure)
{
    return failure + "\n\nИзменения настроек будут потеряны, если закрыть программу без сохранения.";
}

bool saveBeforeClosing(Dialogs& dialogs, const std::function<std::optional<std::string>()>& save)
{
    for (;;) {
        const std::optional<std::string> failure = save();
        if (!failure)
            return true;
        switch (dialogs.askAfterFailedSave(failedSaveOnCloseMessage(*failure), DialogIcon::Error)) {
        case FailedSaveAnswer::Retry:
            continue;
        case FailedSaveAnswer::CloseWithoutSaving:
            return true;
        case FailedSaveAnswer::Cancel:
            return false;
        }
        // An answer outside the three cases counts as Cancel.
        return false;
    }
}

} // namespace darvent

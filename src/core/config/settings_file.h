// The current settings file and the settings load and save operations, as the station's
// life cycle calls them: "Config.ini" becomes current at start, loaded at the first
// activation when it exists, saved on close when the operator agrees.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/shell/dialogs.h"

namespace darvent {

class SettingsFile {
public:
    virtual ~SettingsFile() = default;
    virtual void setCurrent(const std::string& path) = 0;
    virtual std::string current() const = 0;
    // The few keys needed before the first activation's load (the sound output opens at
    // window creation): read from that file now, when it is there.
    virtual void readStartKeys(const std::string& path) = 0;
    // Loads every setting from the current file. The load may run on as a paced job after
    // the call returns; `done` is told at its end whether every key was read (false: the load
    // stopped at a key it could not read, its failure shown).
    using LoadDone = std::function<void(bool ok)>;
    virtual void load(LoadDone done) = 0;
    // Saves every setting into the current file before it returns. Nothing when it went
    // through; otherwise what went wrong in the operator's words, not yet shown (the caller
    // asks what to do about it).
    virtual std::optional<std::string> save() = 0;
    // A start without a settings file: the other subsystems' part of the defaults.
    virtual void applyDefaults() = 0;
    // Every activation of the main window: what the changed indicator compares against.
    virtual void activated() = 0;
    // Every housekeeping tick: the settings-changed indicator.
    virtual void indicatorTick() = 0;
};

// The box of a save that failed on closing: the failure, then the question.
std::string failedSaveOnCloseMessage(const std::string& failure);

// The close question's Yes: saves, and while the save fails asks the operator whether to try
// again, close without saving or stay open. True when the window may close.
bool saveBeforeClosing(Dialogs& dialogs, const std::function<std::optional<std::string>()>& save);

} // namespace darvent

// Test stand-ins for the services the shell gives the station.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/shell/key_state.h"
#include "core/shell/shell_services.h"

namespace darvent {

class FakeClock : public Clock {
public:
    LocalDateTime time{2026, 12, 13, 9, 5, 7, 0};
    std::optional<std::int64_t> increment = 156250;
    LocalDateTime now() const override { return time; }
    std::optional<std::int64_t> clockIncrement100ns() const override { return increment; }
};

// Scripted answers; records every box in order.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind; // "inform", "wait" or "ask"
        std::string text;
        DialogIcon icon;
    };
    std::vector<Shown> shown;
    Answer answer = Answer::No;

    void inform(const std::string& text, DialogIcon icon) override { shown.push_back({"inform", text, icon}); }
    void informAndWait(const std::string& text, DialogIcon icon) override { shown.push_back({"wait", text, icon}); }
    Answer askYesNo(const std::string& text, DialogIcon icon) override
    {
        shown.push_back({"ask", text, icon});
        return answer;
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

class NoKeys : public KeyState {
public:
    bool isDown(Key) const override { return false; }
};

class CountingRearm : public RearmThread {
public:
    int starts = 0;
    void start() override { ++starts; }
};

class CountingHelp : public HelpPresenter {
public:
    int shows = 0;
    void showHelp() override { ++shows; }
};

} // namespace darvent

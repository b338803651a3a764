// A Dialogs stand-in with scripted answers that records every box in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/shell/dialogs.h"

namespace darvent {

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

    // Texts of the boxes of one kind, in order.
    std::vector<std::string> texts(const std::string& kind) const
    {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.kind == kind)
                out.push_back(s.text);
        return out;
    }
};

} // namespace darvent

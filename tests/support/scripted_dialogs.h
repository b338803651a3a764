// A Dialogs stand-in with scripted answers that records every box in order.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/shell/dialogs.h"

namespace darvent {

class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        std::string kind; // "inform", "wait", "ask" or "failed-save"
        std::string text;
        DialogIcon icon;
    };
    std::vector<Shown> shown;
    Answer answer = Answer::No;
    // Answers to the failed-save question in turn; when they run out, Cancel (the window
    // stays open, so a test that forgot an answer cannot lose anything).
    std::deque<FailedSaveAnswer> failedSaveAnswers;

    void inform(const std::string& text, DialogIcon icon) override { shown.push_back({"inform", text, icon}); }
    void informAndWait(const std::string& text, DialogIcon icon) override { shown.push_back({"wait", text, icon}); }
    Answer askYesNo(const std::string& text, DialogIcon icon) override
    {
        shown.push_back({"ask", text, icon});
        return answer;
    }
    FailedSaveAnswer askAfterFailedSave(const std::string& text, DialogIcon icon) override
    {
        shown.push_back({"failed-save", text, icon});
        if (failedSaveAnswers.empty())
            return FailedSaveAnswer::Cancel;
        const FailedSaveAnswer a = failedSaveAnswers.front();
        failedSaveAnswers.pop_front();
        return a;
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

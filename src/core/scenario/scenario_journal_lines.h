// The journal message texts of the scenario events, and the ScenarioEventJournal that hands
// them to the journal's append-line operation.
#pragma once

#include <functional>
#include <string>

#include "core/scenario/scenario_ports.h"

namespace darvent {

namespace scenario_journal_texts {
inline constexpr const char* kRunStarted = "Запуск выполнения сценария группы";
inline constexpr const char* kRunStopped = "Остановка выполнения сценария";
inline constexpr const char* kRunPaused = "Приостановка выполнения сценария";
inline constexpr const char* kRunResumed = "Продолжение выполнения сценария";
} // namespace scenario_journal_texts

// Only DK uses consoleText. For MB, group 2 gives "Источник: ModBus/контакт 2 от ModBus", while
// the text for group 1 ends after the number.
std::string sourceContactText(Source source, int group, const std::string& consoleText);
// Group and step are joined by an underscore: MB, group 2, step 3 gives "Активация шага 2_3
// алгоритма оповещения от ModBus".
std::string stepActivatedText(Source source, int group, int step);

class ScenarioJournalLines final : public ScenarioEventJournal {
public:
    using Append = std::function<void(const std::string& message)>;
    // The callable must not be empty: no event tests it, so an empty std::function throws
    // std::bad_function_call at the first event, not here.
    explicit ScenarioJournalLines(Append append) : m_append(std::move(append)) {}

    // The constant becomes a temporary string that lives only for this call, so the callable must
    // copy the text to keep it.
    void runStarted() override { m_append(scenario_journal_texts::kRunStarted); }
    void runStopped() override { m_append(scenario_journal_texts::kRunStopped); }
    void runPaused() override { m_append(scenario_journal_texts::kRunPaused); }
    void runResumed() override { m_append(scenario_journal_texts::kRunResumed); }
    void sourceContact(Source source, int group, const std::string& consoleText) override
    {
        m_append(sourceContactText(source, group, consoleText));
    }
    void stepActivated(Source source, int group, int step) override
    {
        m_append(stepActivatedText(source, group, step));
    }

private:
    Append m_append;
};

} // namespace darvent

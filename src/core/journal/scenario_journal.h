// The journal's vocabulary: every message the scenario engine writes, one call per event.
// It is the only way lines enter the journal.
#pragma once

#include <string>
#include <string_view>

namespace darvent {

class JournalLineSink;

// The three alert sources: paging console, controller contact groups, ModBus device.
enum class JournalSource { Dk, Kc, Mb };

namespace journal_messages {
inline constexpr const char* kRunStarted = "Запуск выполнения сценария группы";
inline constexpr const char* kRunStopped = "Остановка выполнения сценария";
inline constexpr const char* kRunPaused = "Приостановка выполнения сценария";
inline constexpr const char* kRunResumed = "Продолжение выполнения сценария";

// Contact (input) n of a source starts a scenario; consoleItem is the selected entry of
// SourceOpov and counts only for the paging console.
std::string sourceLine(JournalSource source, int contact, std::string_view consoleItem = {});
// Step s of scenario group g of a source's table becomes active.
std::string stepLine(JournalSource source, int group, int step);
} // namespace journal_messages

class ScenarioJournal {
public:
    explicit ScenarioJournal(JournalLineSink& sink) : m_sink(sink) {}

    void runStarted();
    void runStopped();
    void runPaused();
    void runResumed();
    void contactActivated(JournalSource source, int contact, std::string_view consoleItem = {});
    void stepActivated(JournalSource source, int group, int step);

private:
    void append(std::string_view message);
    JournalLineSink& m_sink;
};

} // namespace darvent

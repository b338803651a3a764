// The journal's vocabulary: every message the scenario engine writes (its input simulation
// included), and the station's own events (the sound output's fallback, faults of the lines
// and outputs), one call per event.
// It is the only way lines enter the journal, and it is the engine's journal port.
#pragma once

#include <string>
#include <string_view>

#include "core/scenario/scenario_ports.h"
#include "core/scenario/scenario_source.h"

namespace darvent {

class JournalLineSink;

namespace journal_messages {
inline constexpr const char* kRunStarted = "Запуск выполнения сценария группы";
inline constexpr const char* kRunStopped = "Остановка выполнения сценария";
inline constexpr const char* kRunPaused = "Приостановка выполнения сценария";
inline constexpr const char* kRunResumed = "Продолжение выполнения сценария";
inline constexpr const char* kInputSimulationOn = "Имитация входов включена";
inline constexpr const char* kInputSimulationOff = "Имитация входов отключена";

// Contact (input) n of a source starts a scenario; consoleItem is the selected entry of
// SourceOpov and counts only for the paging console.
std::string sourceLine(Source source, int contact, std::string_view consoleItem = {});
// Step s of scenario group g of a source's table becomes active.
std::string stepLine(Source source, int group, int step);
// The stored sound output is missing and the system's default plays in its place:
// "Звуковой выход «NAME» не найден, используется системный по умолчанию".
std::string soundOutputMissingLine(std::string_view device);

// Faults of the lines and the sound output, as they begin and end.
inline constexpr const char* kControllerLinkLost = "Соединение с KC-5120 не установлено";
inline constexpr const char* kControllerLinkBack = "Соединение с KC-5120 установлено";
inline constexpr const char* kModbusLinkLost = "Соединение с RS-485 не установлено";
inline constexpr const char* kModbusLinkBack = "Соединение с RS-485 установлено";
inline constexpr const char* kSilenceBegan = "Отсутствует обмен с системой ZB";
inline constexpr const char* kSilenceEnded = "Обмен с системой ZB восстановлен";
inline constexpr const char* kSoundOutputBack = "Звуковой выход снова работает";
// "Звуковой выход не работает: <the status strip's note>".
std::string soundOutputFailedLine(std::string_view reason);
// A message was to play but its file is not there: "Файл сообщения отсутствует: PATH".
std::string messageFileMissingLine(std::string_view path);
// The run before this one never ended in order (a crash, a kill, a hang ended by the
// watchdog): "Предыдущий запуск станции завершён аварийно (начат DATE TIME)", the date and time
// in the journal's own formats.
std::string previousRunCrashedLine(std::string_view date, std::string_view time);
} // namespace journal_messages

class ScenarioJournal final : public ScenarioEventJournal {
public:
    explicit ScenarioJournal(JournalLineSink& sink) : m_sink(sink) {}

    void runStarted() override;
    void runStopped() override;
    void runPaused() override;
    void runResumed() override;
    void sourceContact(Source source, int contact, const std::string& consoleItem) override;
    void stepActivated(Source source, int group, int step) override;
    void inputSimulationOn() override;
    void inputSimulationOff() override;
    // Not the engine's: the station reports the sound output's fallback.
    void soundOutputMissing(std::string_view device);
    // Not the engine's: faults of the lines and the sound output, one call as each begins
    // and one as it ends.
    void controllerLink(bool up);
    void modbusLink(bool up);
    void silence(bool began);
    void soundOutputFailed(std::string_view reason);
    void soundOutputBack();
    // Not the engine's: the player found a message's file missing at its play.
    void messageFileMissing(std::string_view path);
    // Not the engine's: the first line of a start after a run that did not end in order.
    void previousRunCrashed(std::string_view line);

private:
    void append(std::string_view message);
    JournalLineSink& m_sink;
};

} // namespace darvent

/*
 * Turns station events into journal lines and hands each one to the sink. Fixed texts come from
 * constants, while those with a number, name or path are built by the functions in
 * journal_messages, which keep no state. Every event method ends in append(), the one place that
 * touches the sink.
 */
#include "core/journal/scenario_journal.h"

#include "core/journal/journal.h"

namespace darvent {

namespace journal_messages {

// The console's item is used only for DK. For MB, contact 1 gives "Источник: ModBus/контакт 1" and
// contact 2 gives "Источник: ModBus/контакт 2 от ModBus". Only the ModBus text has a space after
// the colon.
std::string sourceLine(Source source, int contact, std::string_view consoleItem)
{
    const std::string n = std::to_string(contact);
    switch (source) {
    case Source::DK:
        return "Источник:" + std::string(consoleItem) + "/контакт " + n;
    case Source::KC:
        return "Источник:KC5120-05/контакт " + n;
    case Source::MB:
        // Only the first ModBus contact goes without the source at the end.
        return "Источник: ModBus/контакт " + n + (contact == 1 ? "" : " от ModBus");
    }
    // Reached only by a value outside the enumerators; the result is then an empty line.
    return {};
}

// The word "групп" goes before the source's suffix. Group 2, step 3 ends in "2_3 алгоритма
// оповещения" for DK, "2_3 алгоритма оповещения групп от KC5120-05" for KC and "2_3 алгоритма
// оповещения от ModBus" for MB.
std::string stepLine(Source source, int group, int step)
{
    const std::string head =
        "Активация шага " + std::to_string(group) + "_" + std::to_string(step) + " алгоритма оповещения";
    // Group 1 of the console and ModBus tables says "групп", as does every controller group.
    const bool groups = group == 1 || source == Source::KC;
    const std::string text = groups ? head + " групп" : head;
    switch (source) {
    case Source::DK:
        return text;
    case Source::KC:
        return text + " от KC5120-05";
    case Source::MB:
        return text + " от ModBus";
    }
    return {};
}

std::string soundOutputMissingLine(std::string_view device)
{
    return "Звуковой выход «" + std::string(device) + "» не найден, используется системный по умолчанию";
}

std::string soundOutputFailedLine(std::string_view reason)
{
    return "Звуковой выход не работает: " + std::string(reason);
}

std::string messageFileMissingLine(std::string_view path) { return "Файл сообщения отсутствует: " + std::string(path); }

// Date and time are inserted as given, so the caller must have formatted them already.
std::string previousRunCrashedLine(std::string_view date, std::string_view time)
{
    return "Предыдущий запуск станции завершён аварийно (начат " + std::string(date) + " " + std::string(time) + ")";
}

} // namespace journal_messages

// The view often points into a temporary string that dies when the calling statement ends, so it
// is valid only during this call.
void ScenarioJournal::append(std::string_view message) { m_sink.appendLine(message); }

void ScenarioJournal::runStarted() { append(journal_messages::kRunStarted); }

void ScenarioJournal::runStopped() { append(journal_messages::kRunStopped); }

void ScenarioJournal::runPaused() { append(journal_messages::kRunPaused); }

void ScenarioJournal::runResumed() { append(journal_messages::kRunResumed); }

void ScenarioJournal::inputSimulationOn() { append(journal_messages::kInputSimulationOn); }

void ScenarioJournal::inputSimulationOff() { append(journal_messages::kInputSimulationOff); }

void ScenarioJournal::soundOutputMissing(std::string_view device)
{
    append(journal_messages::soundOutputMissingLine(device));
}

void ScenarioJournal::controllerLink(bool up)
{
    append(up ? journal_messages::kControllerLinkBack : journal_messages::kControllerLinkLost);
}

void ScenarioJournal::modbusLink(bool up)
{
    append(up ? journal_messages::kModbusLinkBack : journal_messages::kModbusLinkLost);
}

// The flag runs opposite to the link methods: true here means the fault begins, while true there
// means the link is back.
void ScenarioJournal::silence(bool began)
{
    append(began ? journal_messages::kSilenceBegan : journal_messages::kSilenceEnded);
}

void ScenarioJournal::soundOutputFailed(std::string_view reason)
{
    append(journal_messages::soundOutputFailedLine(reason));
}

void ScenarioJournal::soundOutputBack() { append(journal_messages::kSoundOutputBack); }

// Takes the finished line, unlike the other fault methods, which receive only the variable part.
void ScenarioJournal::previousRunCrashed(std::string_view line) { append(line); }

void ScenarioJournal::messageFileMissing(std::string_view path)
{
    append(journal_messages::messageFileMissingLine(path));
}

void ScenarioJournal::sourceContact(Source source, int contact, const std::string& consoleItem)
{
    append(journal_messages::sourceLine(source, contact, consoleItem));
}

void ScenarioJournal::stepActivated(Source source, int group, int step)
{
    append(journal_messages::stepLine(source, group, step));
}

} // namespace darvent

// The journal vocabulary: every message the scenario engine can write, word for word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal/event_journal.h"
#include "core/journal/scenario_journal.h"

namespace darvent {

// Records messages as the journal receives them.
class RecordingSink : public JournalLineSink {
public:
    // Kept in arrival order, so comparing the whole vector checks count and sequence as well as
    // wording.
    std::vector<std::string> messages;

private:
    // Private here, so calls arrive through the JournalLineSink interface. The view is copied into
    // a string of its own, because the text it points to need not outlive the call.
    void appendLine(std::string_view message) override { messages.emplace_back(message); }
};

namespace {

using journal_messages::sourceLine;
using journal_messages::stepLine;

// The DK line carries the console text passed in, while KC and MB print a fixed name. MB also has
// a space after the colon, and its contact 1 lacks the "от ModBus" ending that contacts 2 and 8
// have.
TEST(JournalVocabulary, SourceLinesOfTheThreeSources)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {sourceLine(Source::DK, 1, "DK-5230 адр. 1"), "Источник:DK-5230 адр. 1/контакт 1"},
        {sourceLine(Source::DK, 5, "DK-5230 адр. 2"), "Источник:DK-5230 адр. 2/контакт 5"},
        {sourceLine(Source::DK, 8, ""), "Источник:/контакт 8"}, // no console chosen yet
        {sourceLine(Source::KC, 1), "Источник:KC5120-05/контакт 1"},
        {sourceLine(Source::KC, 16), "Источник:KC5120-05/контакт 16"},
        {sourceLine(Source::MB, 1), "Источник: ModBus/контакт 1"},
        {sourceLine(Source::MB, 2), "Источник: ModBus/контакт 2 от ModBus"},
        {sourceLine(Source::MB, 8), "Источник: ModBus/контакт 8 от ModBus"},
    };
    // EXPECT_EQ compares the string's contents with the literal and does not stop the test, so one
    // wrong row still lets the later ones be checked.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(JournalVocabulary, StepLinesOfTheThreeTables)
{
    struct Case {
        std::string text;
        const char* expected;
    };
    // The contact comes before the step: (DK, 2, 4) gives "2_4". For DK and MB the word "групп"
    // appears in the contact 1 rows only; for KC it appears in the rows for 1, 12 and 16 alike.
    const Case cases[] = {
        {stepLine(Source::DK, 1, 1), "Активация шага 1_1 алгоритма оповещения групп"},
        {stepLine(Source::DK, 2, 4), "Активация шага 2_4 алгоритма оповещения"},
        {stepLine(Source::DK, 8, 3), "Активация шага 8_3 алгоритма оповещения"},
        {stepLine(Source::MB, 1, 2), "Активация шага 1_2 алгоритма оповещения групп от ModBus"},
        {stepLine(Source::MB, 7, 1), "Активация шага 7_1 алгоритма оповещения от ModBus"},
        {stepLine(Source::KC, 1, 1), "Активация шага 1_1 алгоритма оповещения групп от KC5120-05"},
        {stepLine(Source::KC, 12, 3), "Активация шага 12_3 алгоритма оповещения групп от KC5120-05"},
        {stepLine(Source::KC, 16, 4), "Активация шага 16_4 алгоритма оповещения групп от KC5120-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(JournalVocabulary, EachEventAppendsItsOneMessage)
{
    RecordingSink sink;
    ScenarioJournal words(sink);
    words.runStarted();
    words.sourceContact(Source::DK, 3, "DK-5230 адр. 1");
    words.stepActivated(Source::DK, 3, 2);
    words.runPaused();
    words.runResumed();
    // The empty name leaves no trace, since the ModBus line does not print one.
    words.sourceContact(Source::MB, 1, "");
    // KC contact 9 follows an MB contact on purpose of the check: the line is built from this
    // call's own arguments, not from the source announced before it.
    words.stepActivated(Source::KC, 9, 4);
    words.inputSimulationOn();
    words.inputSimulationOff();
    words.runStopped();
    // Ten calls must give exactly ten messages; a missing, doubled or swapped one fails the
    // comparison.
    EXPECT_EQ(sink.messages, (std::vector<std::string>{
                                 "Запуск выполнения сценария группы",
                                 "Источник:DK-5230 адр. 1/контакт 3",
                                 "Активация шага 3_2 алгоритма оповещения",
                                 "Приостановка выполнения сценария",
                                 "Продолжение выполнения сценария",
                                 "Источник: ModBus/контакт 1",
                                 "Активация шага 9_4 алгоритма оповещения групп от KC5120-05",
                                 "Имитация входов включена",
                                 "Имитация входов отключена",
                                 "Остановка выполнения сценария",
                             }));
}

TEST(JournalVocabulary, LineFormatKeepsOneMessageOnOneLine)
{
    // Single-digit hour, minute and second show the padding: the hour stays "9", the others become
    // "05" and "07".
    const LocalDateTime t{2023, 12, 11, 9, 5, 7, 0};
    EXPECT_EQ(journalLine(RegionalFormats::russian(), t, "Запуск выполнения сценария группы"),
              "[11.12.2023/9:05:07] [Запуск выполнения сценария группы]");
    // CR and LF are each replaced by one space, so "\r\n" leaves two spaces and the lone "\n" one.
    EXPECT_EQ(journalLine(RegionalFormats::russian(), t, "a\r\nb\nc"), "[11.12.2023/9:05:07] [a  b c]");
}

} // namespace
} // namespace darvent

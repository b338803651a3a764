// A message whose file is not there is drawn red: its line in the playlist, and in a scenario
// message selector its number, and the closed selector when that number is chosen. The marks
// go when the file is back. Checked on the drawn pixels, since the list's style sheet would
// win over a colour set the wrong way.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <memory>
#include <set>

#include "../core/fake_audio_backend.h"
#include "core/audio/message_player.h"
#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_tables.h"
#include "core/timing/timer_table.h"
#include "support/scripted_dialogs.h"
#include "ui/audio/player_panel.h"
#include "ui/scenario/scenario_group_panel.h"
#include "ui/scenario/scenario_object_names.h"

using namespace darvent;

namespace {

// Builds each real panel on a page over its model, changes only the model, and reads the result
// back from the child widgets. Both tests look at two things: the foreground stored on an item and
// the pixels that a fresh grab of the widget draws. The stubs here stand in for file choosing and
// scenario commands, neither of which the tests need. A set of paths or a list of flags plays the
// part of the disk, so a file can go missing or come back without touching real files.
class NoFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

// The panel's constructor takes an operations object, but the test writes to the tables directly,
// so each command can do nothing.
class NoOperations : public ScenarioOperations {
public:
    void startStopPressed() override {}
    void pausePressed() override {}
    void selectSource(int) override {}
    void selectPriority(int) override {}
    void modbusGroupClicked(int) override {}
    void applySimulation(SimulatedPart) override {}
    void resetSimulation(SimulatedPart) override {}
};

// Pixels of the widget's drawing inside the rectangle that are plainly red.
int redPixels(QWidget* widget, const QRect& area)
{
    // The area is in the widget's own coordinates. Callers must therefore pair a list's
    // visualItemRect with its viewport, not with the list itself.
    const QImage image = widget->grab(area).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pure red (255, 0, 0) counts, while a glyph edge blended halfway into white (255,
            // 128, 128) does not, so the total is lower than the inked area and tests compare it
            // with a low bound.
            n += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    return n;
}

bool itemRed(const QVariant& foreground)
{
    // An item with no foreground set gives an empty variant, which counts as not red.
    return foreground.canConvert<QBrush>() && foreground.value<QBrush>().color() == QColor(255, 0, 0);
}

} // namespace

class MissingMessageMarksTest : public QObject {
    Q_OBJECT
private slots:
    void missingLineIsRedInThePlaylistUntilItsFileIsThere()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        FakeAudioBackend audio{[&scheduler] { return scheduler.now(); }};
        ScriptedDialogs dialogs;
        NoFiles files;
        // The player's existence check captures this set by reference, so inserting a path later
        // changes the answer it gets.
        std::set<std::string> existing{"/m/a.mp3"};
        MessagePlayer player(PlayerEnvironment{scheduler, audio, dialogs, files,
                                               [&existing](const std::string& p) { return existing.count(p) > 0; },
                                               [](const std::string&) {}});
        QWidget page;
        page.resize(1280, 640);
        // The page owns the panel and is declared after the player, so the panel is destroyed
        // while the player it shows is still alive.
        new PlayerPanel(player.view(), player, &page);
        auto* list = page.findChild<QListWidget*>("ListBox1");
        QVERIFY(list);
        player.appendPlaylistEntry("/m/a.mp3", true);
        player.appendPlaylistEntry("/m/b.mp3", false);
        player.appendPlaylistEntry("/m/c.mp3", true);
        player.selectEntry(2);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(1)->text(), QString::fromUtf8("2 - b.mp3 (отсутствует)"));
        QVERIFY(itemRed(list->item(1)->data(Qt::ForegroundRole)));
        QVERIFY(!itemRed(list->item(0)->data(Qt::ForegroundRole)));
        // The bound is loose because the glyph area depends on the font, but rows with a file must
        // give exactly zero.
        QVERIFY(redPixels(list->viewport(), list->visualItemRect(list->item(1))) > 20);
        QCOMPARE(redPixels(list->viewport(), list->visualItemRect(list->item(0))), 0);
        QCOMPARE(redPixels(list->viewport(), list->visualItemRect(list->item(2))), 0);

        existing.insert("/m/b.mp3");
        // Changing the set notifies nobody; this call makes the player ask about its files again.
        player.refreshMissingMarks();
        QCOMPARE(list->item(1)->text(), QString::fromUtf8("2 - b.mp3"));
        QCOMPARE(redPixels(list->viewport(), list->visualItemRect(list->item(1))), 0);
    }

    void missingNumberIsRedInTheSelectorsAndTheChoiceStays()
    {
        ScenarioTables tables;
        NoOperations operations;
        QWidget page;
        page.resize(800, 300);
        new ScenarioGroupPanel(Source::DK, 1, tables, operations, &page);
        auto& group = tables.table(Source::DK).group(1);
        // Three messages give the selectors items 0 to 2, so the choices 1 and 2 set next are in
        // range.
        tables.setMessageCount(3);
        group.step(1).message.set(1);
        group.step(2).message.set(2);
        // Flags go by zero-based message index: the middle one marks message 1, chosen in step 1,
        // while step 2 holds message 2, which is present.
        tables.setMessageMissing({false, true, false});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        auto* chosenMissing = page.findChild<QComboBox*>(scenarioControlName(ControlStem::NMessage, Source::DK, 1, 1));
        auto* chosenPresent = page.findChild<QComboBox*>(scenarioControlName(ControlStem::NMessage, Source::DK, 1, 2));
        QVERIFY(chosenMissing && chosenPresent);
        QCOMPARE(chosenMissing->count(), 3);
        QCOMPARE(chosenMissing->currentIndex(), 1);
        QVERIFY(itemRed(chosenMissing->itemData(1, Qt::ForegroundRole)));
        QVERIFY(!itemRed(chosenMissing->itemData(0, Qt::ForegroundRole)));
        // The mark belongs to the item in every selector's list, even where another number is
        // chosen and the closed selector stays plain.
        QVERIFY(itemRed(chosenPresent->itemData(1, Qt::ForegroundRole)));
        QVERIFY(redPixels(chosenMissing, chosenMissing->rect()) > 5);
        QCOMPARE(redPixels(chosenPresent, chosenPresent->rect()), 0);

        // The operator picks the missing number on the other selector: it turns red too.
        group.step(2).message.set(1);
        // No event loop turn comes between the change and this grab, so the panel has to follow
        // the model synchronously.
        QVERIFY(redPixels(chosenPresent, chosenPresent->rect()) > 5);

        // The file is back: nothing red, both choices as they were.
        tables.setMessageMissing({false, false, false});
        QCOMPARE(redPixels(chosenMissing, chosenMissing->rect()), 0);
        QVERIFY(!itemRed(chosenMissing->itemData(1, Qt::ForegroundRole)));
        // Updating the marks must not disturb the selection, so both the selector's index and the
        // model's value are checked.
        QCOMPARE(chosenMissing->currentIndex(), 1);
        QCOMPARE(group.step(1).message.get(), 1);
    }
};

QTEST_MAIN(MissingMessageMarksTest)
#include "test_missing_message_marks.moc"

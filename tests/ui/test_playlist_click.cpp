// A click on a playlist entry makes it the current message, also when the entry is the one
// already highlighted: after "Добавить файл" the current file is the last one added while
// the highlight stays where it was, and the operator's click on it must count.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "../core/fake_audio_backend.h"
#include "core/audio/message_player.h"
#include "core/timing/timer_table.h"
#include "support/scripted_dialogs.h"
#include "ui/audio/player_panel.h"

using namespace darvent;

namespace {

class ListedFiles : public MessageFileDialog {
public:
    std::vector<std::string> next;
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return std::exchange(next, {});
    }
};

struct Rig {
    Rig()
    {
        scheduler.createStationTimers();
        player = std::make_unique<MessagePlayer>(PlayerEnvironment{
            scheduler, audio, dialogs, files, [](const std::string&) { return true; }, [](const std::string&) {}});
        page.resize(1280, 640);
        panel = new PlayerPanel(player->view(), *player, &page);
        list = page.findChild<QListWidget*>("ListBox1");
        for (const char* name : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
            audio.lengthsMs[name] = 60000;
    }
    void add(std::vector<std::string> paths)
    {
        files.next = std::move(paths);
        panel->menu()->actions().at(2)->trigger(); // "Добавить файл"
    }
    void click(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(list->item(row)).center());
    }

    ManualScheduler scheduler;
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    ScriptedDialogs dialogs;
    ListedFiles files;
    std::unique_ptr<MessagePlayer> player;
    QWidget page;
    PlayerPanel* panel = nullptr;
    QListWidget* list = nullptr;
};

} // namespace

class PlaylistClickTest : public QObject {
    Q_OBJECT
private slots:
    void clickOnTheHighlightedEntryMakesItCurrent()
    {
        Rig rig;
        rig.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
        rig.add({"/m/a.mp3", "/m/b.mp3"});
        rig.click(0);
        QCOMPARE(rig.list->currentRow(), 0);
        QCOMPARE(rig.player->currentFile(), std::string("/m/a.mp3"));

        rig.add({"/m/c.mp3"});
        QCOMPARE(rig.player->currentFile(), std::string("/m/c.mp3"));
        QCOMPARE(rig.list->currentRow(), 0); // the highlight has stayed on entry 1

        rig.click(0);
        QCOMPARE(rig.player->currentFile(), std::string("/m/a.mp3"));
        // What the operator hears is the entry marked.
        QTest::mouseClick(rig.page.findChild<QToolButton*>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(rig.player->state(), PlayerState::Playing);
        QCOMPARE(rig.audio.streams.rbegin()->second.path, std::string("/m/a.mp3"));
    }

    void clickOnAnotherEntryStillSelectsIt()
    {
        Rig rig;
        rig.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.page));
        rig.add({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
        rig.click(1);
        QCOMPARE(rig.list->currentRow(), 1);
        QCOMPARE(rig.player->currentFile(), std::string("/m/b.mp3"));
        rig.click(2);
        QCOMPARE(rig.player->currentFile(), std::string("/m/c.mp3"));
    }
};

QTEST_MAIN(PlaylistClickTest)
#include "test_playlist_click.moc"

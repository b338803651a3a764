// The player on "Управление": named controls in their places, operator actions reaching the
// player, the player's state shown, the level meter painted by its frame rules; and the
// panel on the real SDL back end (dummy driver) playing a shipped message in real time.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <memory>

#include "../core/fake_audio_backend.h"
#include "support/scripted_dialogs.h"
#include "support/timer_probe.h"
#include "core/audio/message_player.h"
#include "core/timing/timer_table.h"
#include "platform/audio/sdl_audio_backend.h"
#include "ui/audio/level_meter_widget.h"
#include "ui/audio/player_panel.h"
#include "ui/qt_scheduler.h"
#include "ui/settings/player_timing_frame.h"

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

// A page with the panel on a player over the virtual-time back end.
struct Rig {
    // The timers are created before the player that is given the scheduler. The two callbacks are
    // stubs: the first answers true to whatever string it gets, the second does nothing.
    Rig()
    {
        scheduler.createStationTimers();
        player = std::make_unique<MessagePlayer>(PlayerEnvironment{
            scheduler, audio, dialogs, files, [](const std::string&) { return true; }, [](const std::string&) {}});
        page.resize(1280, 640);
        panel = new PlayerPanel(player->view(), *player, &page);
        // One minute per file, which the total time label later shows as "00:01:00 ".
        for (const char* name : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"})
            audio.lengthsMs[name] = 60000;
    }
    // Searches the page's children at any depth and gives null when no child has both this name
    // and this type.
    template <class T>
    T* find(const char* name) const
    {
        return page.findChild<T*>(name);
    }

    ManualScheduler scheduler;
    // The back end reads its time from the scheduler above, so playback advances exactly as far as
    // the scheduler is advanced.
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    ScriptedDialogs dialogs;
    ListedFiles files;
    std::unique_ptr<MessagePlayer> player;
    // Members are destroyed from the bottom up, so the page deletes its child panel while the
    // player the panel refers to still exists.
    QWidget page;
    PlayerPanel* panel = nullptr;
};

// Renders the widget into a fresh image on each call, so it shows the current state and the widget
// need not be visible.
QColor pixel(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

} // namespace

class PlayerPanelTest : public QObject {
    Q_OBJECT
private slots:
    void controlsExistWithTheirNamesPlacesAndTexts()
    {
        Rig rig;
        for (const char* name : {"SpeedButton1", "SpeedButton3", "SpeedButton2"})
            QVERIFY2(rig.find<QToolButton>(name), name);
        QVERIFY(rig.find<QListWidget>("ListBox1"));
        QVERIFY(rig.find<QWidget>("Panel749"));
        QSlider* volume = rig.find<QSlider>("volume");
        QVERIFY(volume);
        QCOMPARE(volume->minimum(), 0);
        QCOMPARE(volume->maximum(), 20);
        QCOMPARE(volume->value(), 10);
        QMenu* menu = rig.find<QMenu>("PopupMenu1");
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        // The order matters as well as the texts: the next test triggers the items by index, 2 to
        // add, 3 to delete and 4 to clear.
        QCOMPARE(texts, (QStringList{"Воспроизвести файл", "Остановить воспроизведение", "Добавить файл",
                                     "Удалить файл", "Очистить список файлов"}));
        // Positions are relative to the label's parent, and the two times end with a space that
        // belongs to the expected text.
        const struct {
            const char* name;
            QPoint at;
            const char* text;
        } labels[] = {{"Label583", {974, 479}, "Текущее время"},
                      {"Label584", {1168, 479}, "Общее время"},
                      {"Label581", {979, 500}, "00:00:00 "},
                      {"Label582", {1169, 500}, "00:00:00 "}};
        for (const auto& l : labels) {
            QLabel* label = rig.find<QLabel>(l.name);
            QVERIFY2(label, l.name);
            QCOMPARE(label->pos(), l.at);
            QCOMPARE(label->text(), QString(l.text));
        }
        QWidget* meter = rig.find<QWidget>("pb1");
        QVERIFY(meter);
        QCOMPARE(meter->geometry(), QRect(975, 528, 295, 49));
    }

    void operatorActionsReachThePlayerAndItsStateShows()
    {
        Rig rig;
        QMenu* menu = rig.find<QMenu>("PopupMenu1");
        QListWidget* list = rig.find<QListWidget>("ListBox1");
        // Must be set before the action is triggered, since the list is taken from the dialog
        // during the trigger.
        rig.files.next = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
        menu->actions().at(2)->trigger(); // "Добавить файл"
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->item(1)->text(), QString("2 - b.mp3"));

        // Rows count from 0 and the shown numbers from 1, so row 1 is "2 - b.mp3".
        list->setCurrentRow(1); // the operator picks entry 2
        QCOMPARE(rig.player->currentFile(), std::string("/m/b.mp3"));
        QTest::mouseClick(rig.find<QToolButton>("SpeedButton1"), Qt::LeftButton);
        QCOMPARE(rig.player->state(), PlayerState::Playing);
        QTest::mouseClick(rig.find<QToolButton>("SpeedButton3"), Qt::LeftButton);
        QCOMPARE(rig.player->state(), PlayerState::Paused);
        QTest::mouseClick(rig.find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(rig.player->state(), PlayerState::Stopped);

        QSlider* volume = rig.find<QSlider>("volume");
        volume->setValue(6);
        // The slider's move is stored as the saved volume, the value that the restore further down
        // returns to.
        QCOMPARE(rig.player->savedVolume(), 6);

        // A scenario step locks the list and the volume and raises the volume.
        rig.player->lockForStep();
        QVERIFY(!list->isEnabled());
        QVERIFY(!volume->isEnabled());
        QCOMPARE(volume->value(), 8);
        // The step's 8 must not replace the saved 6. If the slider's move to 8 were taken for the
        // operator's, this would bring back 8.
        rig.player->restoreSavedVolume();
        rig.player->unlockControls();
        QCOMPARE(volume->value(), 6);
        QVERIFY(list->isEnabled());

        // The times follow the display tick.
        rig.player->selectEntry(0);
        rig.player->pressPlay();
        // Fifteen seconds of virtual time pass at once; the display tick is then called by hand to
        // bring the labels up to date.
        rig.scheduler.advance(15000);
        rig.player->displayTick();
        QCOMPARE(rig.find<QLabel>("Label582")->text(), QString("00:01:00 "));
        QCOMPARE(rig.find<QLabel>("Label581")->text(), QString("00:00:15 "));

        menu->actions().at(3)->trigger(); // "Удалить файл" of the selected entry 1
        // The remaining entries are renumbered, so b.mp3 moves from 2 to 1, and no row stays
        // highlighted.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QString("1 - b.mp3"));
        QCOMPARE(list->currentRow(), -1);
        menu->actions().at(4)->trigger();
        QCOMPARE(list->count(), 0);
    }

    void timingFrameSetsTheTimersAndShowsItsCaptions()
    {
        Rig rig;
        // Declared after the rig, so the frame is gone before the player it points to.
        PlayerTimingFrame frame(&rig.player->view(), rig.player.get(), nullptr);
        auto* pause = frame.findChild<QSlider*>("SetPauseMessage");
        auto* delay = frame.findChild<QSlider*>("SetDelayPlay");
        QVERIFY(pause && delay);
        QCOMPARE(pause->value(), 1);
        QCOMPARE(delay->value(), 2);
        QCOMPARE(frame.findChild<QLabel*>("Label653")->text(), QString("Задержка воспроизведения сообщ. = 2 с."));
        // The sliders count seconds and the timers milliseconds: 4 becomes an interval of 4000.
        pause->setValue(4);
        delay->setValue(7);
        QCOMPARE(rig.scheduler.timer(StationTimer::MessagePause).interval(), 4000);
        QCOMPARE(rig.scheduler.timer(StationTimer::MessageDelay).interval(), 7000);
        QCOMPARE(frame.findChild<QLabel*>("Label652")->text(), QString("Пауза между повторами сообщ. = 4 с."));
        // A settings load moves the track bars from the player's side.
        rig.player->setPlayDelay(9);
        QCOMPARE(delay->value(), 9);
        QCOMPARE(frame.findChild<QLabel*>("Label653")->text(), QString("Задержка воспроизведения сообщ. = 9 с."));
    }

    void levelMeterPaintsBarsAndPeakMarks()
    {
        // The meter paints from this property, so setting a new frame is enough to change the next
        // grab.
        Property<MeterFrame> frame;
        LevelMeterWidget meter(frame, nullptr);
        QCOMPARE(pixel(&meter, 150, 10), QColor(77, 77, 77));
        QCOMPARE(pixel(&meter, 0, 0), QColor(0, 0, 0)); // the surface's outline
        Spectrum loud{};
        loud[0] = 0.05f; // level 25
        frame.set(nextMeterFrame(frame(), loud));
        // A silent spectrum lets the bar fall faster than its peak, which separates them: from 25
        // the bar drops to 22 and the peak to 24. With the baseline at 44 the bar's top is row 44
        // - 22 = 22 and the mark lies on row 44 - 24 = 20.
        frame.set(nextMeterFrame(frame(), Spectrum{})); // peak 24, bar 22
        // Baseline at y = 44: bar 0 spans rows 22 ... 43, columns 0 ... 2.
        QCOMPARE(pixel(&meter, 0, 30), QColor(128, 128, 128)); // bar outline
        QCOMPARE(pixel(&meter, 1, 30), QColor(0, 0, 0));       // bar inside
        QCOMPARE(pixel(&meter, 1, 20), QColor(255, 255, 0));   // peak mark above it
        QCOMPARE(pixel(&meter, 3, 30), QColor(77, 77, 77));    // the gap before bar 1
        QCOMPARE(pixel(&meter, 1, 46), QColor(77, 77, 77));    // below the baseline
    }

    // The panel over the production back end on SDL's dummy driver, with the Qt timers and
    // a re-arm every 50 ms: the shipped message plays, the times run and the bars move.
    void realBackEndPlaysAShippedMessageAndTheMeterMoves()
    {
        // Set before the back end is created, because SDL reads this variable when it opens its
        // audio driver.
        qputenv("SDL_AUDIODRIVER", "dummy");
        QtScheduler scheduler;
        scheduler.createStationTimers();
        SdlAudioBackend audio(postThroughQt(&scheduler));
        ScriptedDialogs dialogs;
        ListedFiles files;
        MessagePlayer player(PlayerEnvironment{scheduler, audio, dialogs, files, {}, {}});
        std::string error;
        QVERIFY2(player.initOutput(error), error.c_str());
        QWidget page;
        page.setStyleSheet("background-color: rgb(79,79,79);");
        page.resize(1280, 600);
        // The page owns the panel and is declared after the player, so the panel is deleted first.
        new PlayerPanel(player.view(), player, &page);
        page.show();

        // Declared after the scheduler its handler captures by reference, so it stops firing
        // before the scheduler is destroyed.
        QTimer rearm;
        QObject::connect(&rearm, &QTimer::timeout,
                         [&scheduler] { TimerProbe{scheduler}.timer(StationTimer::LevelMeter).start(); });
        rearm.start(50);

        files.next = {std::string(DARVENT_MESSAGES_DIR) + "/Пожарная тревога.mp3",
                      std::string(DARVENT_MESSAGES_DIR) + "/Отбой тревоги.mp3"};
        player.menu(PlaylistMenuItem::AddFiles);
        // Adding files leaves the last one current, so without this the second message would play.
        player.selectEntry(0);
        player.pressPlay();
        QCOMPARE(player.state(), PlayerState::Playing);
        // The highest bar seen over all polls, kept outside the lambda because bars fall again
        // between two looks.
        int tallest = 0;
        // The lambda is evaluated again and again with the event loop running in between, which
        // lets the Qt timers fire. It passes once a bar has reached 10 and the elapsed time has
        // left zero, and fails after 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int h : player.view().levelMeter().bar)
                    tallest = std::max(tallest, h);
                return tallest >= 10 && player.view().elapsedTime() != "00:00:00 ";
            }(),
            5000);
        QCOMPARE(QString::fromStdString(player.view().totalTime()), QString("00:00:04 "));
        // Saves a picture only when the variable names a file. The cut runs from x 960 to 1280 and
        // y 140 to 590, which takes in the time labels and the meter.
        if (const char* shot = std::getenv("DARVENT_PLAYER_SHOT"))
            page.grab(QRect(960, 140, 320, 450)).save(QString::fromLocal8Bit(shot));
        player.pressStop();
        // Releases the player while the back end, scheduler and dialogs it was given still exist.
        player.release();
        // A dialog recorded at any point of the run, such as a playback error, fails the test
        // here.
        QVERIFY(dialogs.shown.empty());
    }
};

// Creates the QApplication that widgets need before running the test slots.
QTEST_MAIN(PlayerPanelTest)
#include "test_player_panel.moc"

// The journal view and the journal frame of the settings tab: lines shown as plain text and
// trimmed from the top, the time edits' key filter, corrections and focus rule, "Ввод".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include "core/fake_journal_file_system.h"
#include "core/journal/event_journal.h"
#include "core/journal/journal_settings.h"
#include "core/journal/scenario_journal.h"
#include "core/timing/timer_table.h"
#include "support/station_fakes.h"
#include "ui/settings/journal_frame.h"
#include "ui/settings/journal_view_frame.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// Members are built in the order written and destroyed in reverse. The journal therefore exists
// before words and settings use it, and the timer handle is given up while the scheduler is still
// alive.
struct Rig {
    ManualScheduler scheduler;
    // The comma expression serves only to run createStationTimers() during member initialization;
    // the stored value is always true.
    bool timersMade = (scheduler.createStationTimers(), true); // before the release timer is claimed
    FakeJournalFileSystem files;
    FakeClock clock;
    ScriptedDialogs dialogs;
    EventJournal journal{files, clock, dialogs, "/station"};
    ScenarioJournal words{journal};
    // The button release timer, held as the station holds it.
    TimerHandle release = scheduler.claim(StationTimer::ButtonRelease, [] {});
    // The callback captures this, so a Rig must stay where it was built. It only starts the
    // release timer, whose own action here is empty.
    JournalSettings settings{journal, [this] { release->start(); }};
};

} // namespace

class JournalFramesTest : public QObject {
    Q_OBJECT
private slots:
    void viewShowsAppendedLinesAsPlainText()
    {
        Rig rig;
        // Declared after rig, so the page and the frame it owns are destroyed before the journal
        // whose view they show.
        QWidget page;
        auto* frame = new JournalViewFrame(rig.journal.view(), &page);
        auto* edit = frame->findChild<QTextEdit*>("RichEdit1");
        QVERIFY(edit);
        QVERIFY(edit->isReadOnly());
        rig.words.sourceContact(Source::DK, 1, "<b>x</b>");
        QCOMPARE(edit->toPlainText(), QString("[13.12.2026/9:05:07] [Источник:<b>x</b>/контакт 1]"));
        // No markup reached the document: nothing is bold.
        QVERIFY(!edit->toHtml().contains("font-weight:700"));
        // Which weight toHtml writes for bold depends on Qt, so both numbers are ruled out.
        QVERIFY(!edit->toHtml().contains("font-weight:600"));

        // The top line goes when the model trims it.
        for (int i = 0; i < 100; ++i)
            rig.words.runStarted();
        // One contact line and 100 run lines make 101; housekeeping cuts them to 100, so the
        // contact line goes and a run line becomes the first. A trailing empty block would also
        // spoil the count.
        rig.journal.housekeeping();
        QCOMPARE(edit->document()->blockCount(), 100);
        QVERIFY(edit->toPlainText().startsWith("[13.12.2026/9:05:07] [Запуск"));
    }

    void viewIsAquaItalicOnBlack()
    {
        Rig rig;
        QWidget page;
        auto* edit = (new JournalViewFrame(rig.journal.view(), &page))->findChild<QTextEdit*>("RichEdit1");
        // The page is never shown, so the style has to be applied by hand before the palette and
        // font can be read.
        edit->ensurePolished();
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(0, 255, 255));
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(0, 0, 0));
        QVERIFY(edit->font().italic());
        QCOMPARE(edit->font().pixelSize(), 16);
    }

    void timeEditsFilterKeysAndShowCorrections()
    {
        Rig rig;
        QWidget page;
        new JournalFrame(rig.settings.view(), rig.settings, &page);
        page.show();
        QApplication::setActiveWindow(&page); // focus moves only within the active window
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto* hour = page.findChild<QLineEdit*>("Edit_time_ch");
        auto* minute = page.findChild<QLineEdit*>("Edit_time_min");
        QVERIFY(hour && minute);
        hour->setFocus();
        // With the old text selected, the first key replaces it instead of adding to it.
        hour->selectAll();
        QTest::keyClicks(hour, "2a5");
        QCOMPARE(hour->text(), QString("2")); // "a" filtered, "25" set back
        minute->setFocus();
        minute->selectAll();
        QTest::keyClicks(minute, "7");
        hour->setFocus(); // leaving the minutes
        // A single digit stays as typed until the field loses focus, and only then gains its
        // leading zero.
        QCOMPARE(minute->text(), QString("07"));
        // Editing the fields changes nothing in the journal; 2:07 is taken over only when the
        // button is pressed.
        QCOMPARE(rig.journal.recreationTime(), (RecreationTime{0, 0}));

        auto* enter = page.findChild<PanelButton*>("Panel783");
        QVERIFY(enter);
        // A press without a release, because the button acts on the press. This also lets the
        // pressed colour be checked before the release.
        QTest::mousePress(enter, Qt::LeftButton);
        QCOMPARE(rig.journal.recreationTime(), (RecreationTime{2, 7}));
        QCOMPARE(enter->face(), QColor(69, 98, 133));
        QTest::mouseRelease(enter, Qt::LeftButton);
        // The callback in Rig started this timer. Nothing advances the scheduler here, so it is
        // still pending.
        QVERIFY(rig.scheduler.timer(StationTimer::ButtonRelease).enabled());
    }

    void retentionBarMovesTheCaption()
    {
        Rig rig;
        QWidget page;
        new JournalFrame(rig.settings.view(), rig.settings, &page);
        auto* track = page.findChild<QSlider*>("SetTimeDeleteLogs");
        auto* label = page.findChild<QLabel*>("Label1");
        QVERIFY(track && label);
        QCOMPARE(label->text(), QString("Время хранения записей журнала, в днях = 30"));
        // setValue signals the change as a drag would, so the caption and the journal's retention
        // must both follow at once, with no need for the button.
        track->setValue(7);
        QCOMPARE(label->text(), QString("Время хранения записей журнала, в днях = 7"));
        QCOMPARE(rig.journal.retentionDays(), 7);
        QVERIFY(page.findChild<QLabel*>("Label640"));
    }
};

// The test class is declared in this source file, so the moc output has to be included below for
// its slots to be found.
QTEST_MAIN(JournalFramesTest)
#include "test_journal_frames.moc"

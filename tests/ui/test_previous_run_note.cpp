// The note of a previous run that did not end in order: red and whole on the status strip of
// the main window, until the operator's first click or key in the station's window.
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "core/supervision/run_record.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "ui/main_window.h"

using namespace darvent;

namespace {

class CrashedRunRecord final : public RunRecordStore {
public:
    std::optional<std::string> read(std::string&) override
    {
        return formatRunRecord(RunRecord{"/station", LocalDateTime{2026, 12, 14, 1, 36, 42, 0}, true, false});
    }
    bool write(const std::string&, std::string&) override { return true; }
};

// A station whose previous run, as its record tells, crashed; or one without a record.
struct NoteRig {
    explicit NoteRig(bool crashed)
    {
        scheduler.createStationTimers();
        StationEnvironment env = fakes.environment(scheduler, driver, ports);
        if (crashed)
            env.watch.runRecords = &record;
        station = std::make_unique<Station>(env);
    }
    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    CrashedRunRecord record;
    std::unique_ptr<Station> station;
};

} // namespace

class PreviousRunNoteTest : public QObject {
    Q_OBJECT
private slots:
    void redUntilTheOperatorsFirstKeyInTheWindow()
    {
        NoteRig rig(true);
        Station& station = *rig.station;
        QVERIFY(station.create());
        MainWindow window(station.views());
        window.resize(1024, 740);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* note = window.findChild<QLabel*>("PreviousRunWarning");
        QVERIFY(note);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("Предыдущий запуск станции завершён аварийно (начат 14.12.2026 1:36:42)"));
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY2(note->width() >= note->fontMetrics().horizontalAdvance(note->text()),
                 qPrintable(QString::number(note->width())));

        // A key in a window that is not the station's leaves the note.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTest::keyClick(&other, Qt::Key_A);
        QVERIFY(note->isVisible());

        // The operator's key in the station's window: the note has been seen.
        QTest::keyClick(&window, Qt::Key_Shift);
        QVERIFY(!note->isVisible());
        QVERIFY(!station.shell().previousRunCaption.get().visible);
    }

    void aClickCountsAsWellAndAPlainStartShowsNothing()
    {
        {
            NoteRig rig(true);
            Station& station = *rig.station;
            QVERIFY(station.create());
            MainWindow window(station.views());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* note = window.findChild<QLabel*>("PreviousRunWarning");
            QVERIFY(note && note->isVisible());
            QTest::mouseClick(window.centralWidget(), Qt::LeftButton);
            QVERIFY(!note->isVisible());
        }
        NoteRig rig(false);
        Station& plain = *rig.station;
        QVERIFY(plain.create());
        MainWindow window(plain.views());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* note = window.findChild<QLabel*>("PreviousRunWarning");
        QVERIFY(note);
        QVERIFY(!note->isVisible());
    }
};

QTEST_MAIN(PreviousRunNoteTest)
#include "test_previous_run_note.moc"

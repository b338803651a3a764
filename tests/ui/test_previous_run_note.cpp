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

} // namespace

class PreviousRunNoteTest : public QObject {
    Q_OBJECT
private slots:
    void redUntilTheOperatorsFirstKeyInTheWindow()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        FakeAdapterDriver driver;
        FakeSerialPorts ports;
        CrashedRunRecord record;
        StationEnvironment env = fakes.environment(scheduler, driver, ports);
        env.watch.runRecords = &record;
        Station station(env);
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
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        FakeAdapterDriver driver;
        FakeSerialPorts ports;
        {
            CrashedRunRecord record;
            StationEnvironment env = fakes.environment(scheduler, driver, ports);
            env.watch.runRecords = &record;
            Station station(env);
            QVERIFY(station.create());
            MainWindow window(station.views());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto* note = window.findChild<QLabel*>("PreviousRunWarning");
            QVERIFY(note && note->isVisible());
            QTest::mouseClick(window.centralWidget(), Qt::LeftButton);
            QVERIFY(!note->isVisible());
        }
        ManualScheduler plainScheduler;
        plainScheduler.createStationTimers();
        StationFakes plainFakes;
        Station plain(plainFakes.environment(plainScheduler, driver, ports));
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

// The Qt back end of the station's timers: cadence, order, no early firing, no burst after
// a hold-up, and one wake-up serving every timer due on the same 10 ms step.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <map>
#include <vector>

#include "core/timing/scheduler.h"
#include "ui/qt_scheduler.h"

using namespace darvent;

class QtSchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void slowerTimersComeDueOnTicksThePollWakesForAnyway()
    {
        QtScheduler scheduler;
        std::map<std::string, std::vector<std::int64_t>> fired;
        struct Row {
            const char* name;
            int interval;
        };
        const Row rows[] = {{"poll", 10}, {"meter", 50}, {"house", 100}, {"exchange", 300}, {"modbus", 200}};
        std::int64_t started = scheduler.now();
        for (const Row& row : rows) {
            Timer& t = scheduler.add(TimerId{row.name}, row.interval, false);
            t.setHandler([&fired, &scheduler, name = std::string(row.name)] { fired[name].push_back(scheduler.now()); });
            t.start();
        }
        QTest::qWait(1000);

        const auto polls = fired["poll"].size();
        QVERIFY2(polls >= 60 && polls <= 101, std::to_string(polls).c_str());
        // Each slower timer kept its cadence and none came early.
        for (const Row& row : rows) {
            const auto& times = fired[row.name];
            QVERIFY2(!times.empty(), row.name);
            QVERIFY2(times.front() >= started + row.interval, row.name);
            for (std::size_t k = 0; k < times.size(); ++k)
                QVERIFY2(times[k] >= started + static_cast<std::int64_t>(k + 1) * row.interval, row.name);
            QVERIFY2(times.size() >= static_cast<std::size_t>(1000 / row.interval) / 2, row.name);
        }
        // One wake-up per poll tick serves them all: with a Qt timer each, the other four
        // would add about 38 wake-ups a second.
        QVERIFY2(scheduler.wakeCount() <= polls + 3,
                 (std::to_string(scheduler.wakeCount()) + " wakes for " + std::to_string(polls) + " polls").c_str());
    }

    void dueTogetherFireInCreationOrderAndHandlersHaveTheLastWord()
    {
        QtScheduler scheduler;
        std::vector<std::string> order;
        Timer& first = scheduler.add(TimerId{"first"}, 30, false);
        Timer& second = scheduler.add(TimerId{"second"}, 30, false);
        Timer& third = scheduler.add(TimerId{"third"}, 30, false);
        first.setHandler([&] {
            order.push_back("first");
            third.stop(); // due in the same wake: it must not fire
            first.stop(); // one-shot, as the lamp timers are
        });
        second.setHandler([&] {
            order.push_back("second");
            second.setInterval(200); // re-timed from now
        });
        third.setHandler([&] { order.push_back("third"); });
        second.start();
        first.start();
        third.start();
        QTest::qWait(150);
        QCOMPARE(order, (std::vector<std::string>{"first", "second"}));
    }

    void aHeldUpProgramDoesNotCatchUpInABurst()
    {
        QtScheduler scheduler;
        int polls = 0;
        Timer& poll = scheduler.add(TimerId{"poll"}, 10, false);
        poll.setHandler([&] { ++polls; });
        poll.start();
        QTest::qWait(50);
        // The program is held up for 200 ms (a long handler elsewhere): twenty ticks missed.
        QThread::msleep(200);
        const int atHoldEnd = polls;
        QTest::qWait(25);
        QVERIFY2(polls - atHoldEnd >= 1 && polls - atHoldEnd <= 5, std::to_string(polls - atHoldEnd).c_str());
    }
};

QTEST_MAIN(QtSchedulerTest)
#include "test_qt_scheduler.moc"

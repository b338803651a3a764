// The Qt back end of the station's timers: cadence, order, no early firing, no burst after
// a hold-up, one wake-up serving every timer due on the same 10 ms step, and work handed
// over from other threads.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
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
        std::vector<TimerHandle> handles;
        for (const Row& row : rows) {
            handles.push_back(scheduler.add(row.name, row.interval, false,
                                            [&fired, &scheduler, name = std::string(row.name)] {
                                                fired[name].push_back(scheduler.now());
                                            }));
            handles.back()->start();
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
        TimerHandle first = scheduler.add("first", 30, false, {});
        TimerHandle second = scheduler.add("second", 30, false, {});
        TimerHandle third = scheduler.add("third", 30, false, {});
        first.setHandler([&] {
            order.push_back("first");
            third->stop(); // due in the same wake: it must not fire
            first->stop(); // one-shot, as the lamp timers are
        });
        second.setHandler([&] {
            order.push_back("second");
            second->setInterval(200); // re-timed from now
        });
        third.setHandler([&] { order.push_back("third"); });
        second->start();
        first->start();
        third->start();
        QTest::qWait(150);
        QCOMPARE(order, (std::vector<std::string>{"first", "second"}));
    }

    void aHeldUpProgramDoesNotCatchUpInABurst()
    {
        QtScheduler scheduler;
        int polls = 0;
        TimerHandle poll = scheduler.add("poll", 10, false, {});
        poll.setHandler([&] { ++polls; });
        poll->start();
        QTest::qWait(50);
        // The program is held up for 200 ms (a long handler elsewhere): twenty ticks missed.
        QThread::msleep(200);
        const int atHoldEnd = polls;
        QTest::qWait(25);
        QVERIFY2(polls - atHoldEnd >= 1 && polls - atHoldEnd <= 5, std::to_string(polls - atHoldEnd).c_str());
    }

    // While the poll runs, a request from another thread is carried out at the next step on
    // the UI thread and posts nothing: the program is not woken once more for it.
    void requestsFromAnotherThreadRideOnTheNextStep()
    {
        QtScheduler scheduler;
        TimerHandle poll = scheduler.add("poll", 10, false, {});
        poll.setHandler([] {});
        poll->start();
        QTest::qWait(30);
        MetaCallCounter posted;
        scheduler.installEventFilter(&posted);

        QThread* ui = QThread::currentThread();
        std::vector<std::int64_t> lateness;
        bool onUiThread = true;
        std::thread other([&] {
            for (int i = 0; i < 10; ++i) {
                const std::int64_t asked = scheduler.now();
                scheduler.runAtNextWake([&, asked] {
                    lateness.push_back(scheduler.now() - asked);
                    onUiThread = onUiThread && QThread::currentThread() == ui;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(lateness.size() == 10, 3000);
        other.join();
        QVERIFY(onUiThread);
        QCOMPARE(posted.count, 0);
        std::sort(lateness.begin(), lateness.end());
        // Within a step as a rule; a loaded machine may hold one back.
        QVERIFY2(lateness[5] <= QtScheduler::kGridMs + 2, std::to_string(lateness[5]).c_str());
    }

    // A timer armed by a request counts from the request, as if the work had run then: after
    // the UI thread was held up, the level-meter timer is not a full interval late on top.
    void timersArmedByARequestCountFromTheRequest()
    {
        QtScheduler scheduler;
        TimerHandle poll = scheduler.add("poll", 10, false, {});
        TimerHandle meter = scheduler.add("meter", 40, false, {});
        std::int64_t asked = -1;
        std::int64_t fired = -1;
        std::int64_t holdEnded = -1;
        std::atomic<bool> requested{false};
        poll.setHandler([&] {
            if (asked >= 0 || holdEnded >= 0)
                return;
            // The UI thread is busy for 60 ms; the request comes at its start.
            std::thread other([&] {
                scheduler.runAtNextWake([&] { meter->start(); });
                requested = true;
            });
            asked = scheduler.now();
            other.join();
            QThread::msleep(60);
            holdEnded = scheduler.now();
        });
        meter.setHandler([&] {
            fired = scheduler.now();
            meter->stop();
        });
        poll->start();
        QTRY_VERIFY_WITH_TIMEOUT(fired >= 0, 2000);
        QVERIFY(requested);
        QVERIFY2(fired >= asked + 40, std::to_string(fired - asked).c_str());
        // Armed from the end of the hold it would come 40 ms after it.
        QVERIFY2(fired < holdEnded + 30, (std::to_string(fired - holdEnded) + " ms after the hold").c_str());
    }

    // With no timer stepping, a request is posted and still runs: whether nothing was armed
    // when it came, or the last stepping timer stopped after it came.
    void requestWithNothingSteppingIsPosted()
    {
        {
            QtScheduler scheduler;
            MetaCallCounter posted;
            scheduler.installEventFilter(&posted);
            bool ran = false;
            std::thread other([&] { scheduler.runAtNextWake([&] { ran = true; }); });
            other.join();
            QTRY_VERIFY_WITH_TIMEOUT(ran, 1000);
            QCOMPARE(posted.count, 1);
            QCOMPARE(scheduler.wakeCount(), 0u);
        }
        {
            QtScheduler scheduler;
            TimerHandle poll = scheduler.add("poll", 10, false, {});
            bool ran = false;
            poll.setHandler([&] {
                std::thread other([&] { scheduler.runAtNextWake([&] { ran = true; }); });
                other.join();
                poll->stop(); // the request waits for a step that no longer comes
            });
            poll->start();
            QTRY_VERIFY_WITH_TIMEOUT(ran, 1000);
            QCOMPARE(scheduler.wakeCount(), 1u);
        }
    }

private:
    struct MetaCallCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::MetaCall;
            return false;
        }
    };
};

QTEST_MAIN(QtSchedulerTest)
#include "test_qt_scheduler.moc"

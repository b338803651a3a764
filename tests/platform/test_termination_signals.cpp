// Termination signals on a real event loop: the first of SIGTERM, SIGINT and SIGHUP begins
// the end once, on the loop's thread; any number of further ones, during the end or after
// it, wait for it instead of killing the process. Each case runs in a process of its own,
// since it takes over the process's signals.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/process/termination_signals.h"

namespace darvent {
namespace {

// Runs the event loop until `done` holds or five seconds have passed.
template <class Pred>
void runLoopUntil(Pred done)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(5000);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    loop.exec();
}

// Exit code of the case's process: 0 when the end began exactly once, with the first
// signal, on the loop's thread.
int endWithSignals(int first)
{
    int calls = 0;
    int seen = 0;
    bool onLoopThread = false;
    const QThread* loopThread = QThread::currentThread();
    TerminationSignals termination([&](int signal) {
        ++calls;
        seen = signal;
        onLoopThread = QThread::currentThread() == loopThread;
        // More signals while the orderly end runs, as `timeout` and service managers send.
        for (int again : {SIGTERM, SIGINT, SIGHUP})
            std::raise(again);
    });
    if (!termination.installed())
        return 3;
    std::raise(first);
    runLoopUntil([&] { return calls > 0; });
    // And after the end's own work, while the process winds down; from another thread too.
    std::raise(first);
    std::thread([] { std::raise(SIGTERM); }).join();
    QCoreApplication::processEvents();
    return calls == 1 && seen == first && onLoopThread ? 0 : 2;
}

class TerminationSignalsDeathTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(TerminationSignalsDeathTest, FurtherSignalsWaitForTheOrderlyEnd)
{
    EXPECT_EXIT(std::exit(endWithSignals(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(EachSignal, TerminationSignalsDeathTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP";
                         });

TEST(TerminationSignals, WithoutASignalTheEarlierActionsComeBack)
{
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
    {
        TerminationSignals termination([](int) {});
        ASSERT_TRUE(termination.installed());
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
        // Only one owner per process: a second one takes nothing over.
        TerminationSignals second([](int) {});
        EXPECT_FALSE(second.installed());
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    TerminationSignals again([](int) {});
    EXPECT_TRUE(again.installed());
}

} // namespace
} // namespace darvent

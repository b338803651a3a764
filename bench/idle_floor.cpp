// The floor of the station's idle CPU: a bare Qt program with a window that runs only the
// timers the station must run while nothing happens, the 10 ms receive poll and the display
// tick re-armed every 50 ms from a background thread. scripts/measure runs it beside the
// station on darvent-sim and compares their CPU time.
#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 900);
    window.show();

    QTimer receivePoll;
    receivePoll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&receivePoll, &QTimer::timeout, [] {});
    receivePoll.start(10);

    QTimer displayTick;
    displayTick.setSingleShot(true);
    QObject::connect(&displayTick, &QTimer::timeout, [] {});
    std::atomic<bool> stop{false};
    std::thread rearm([&] {
        while (!stop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QMetaObject::invokeMethod(&displayTick, [&displayTick] { displayTick.start(50); }, Qt::QueuedConnection);
        }
    });
    const int rc = app.exec();
    stop = true;
    rearm.join();
    return rc;
}

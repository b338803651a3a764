// The floor of the station's idle CPU: a bare Qt program with a window that runs only the
// timers the station must run while nothing happens, the 10 ms receive poll and the display
// tick re-armed every 50 ms from a background thread. scripts/measure runs it beside the
// station and compares their CPU time.
//
// Given --controller-port and --modbus-port (scripts/measure gives it a darvent-sim of its
// own), it also does the line work the protocol asks of the station while nothing happens,
// on the same 10 ms poll and nothing more: one non-blocking read of the controller line per
// poll, whatever status frames have arrived taken and dropped, nothing answered; every
// 500 ms the ModBus read-coils request written byte by byte, and 200 ms later one read of
// its answer. Without the options it is the bare program.
#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "core/modbus/modbus_frames.h"

namespace {

// A serial line as the station opens it: raw 8N1, no carrier, non-blocking.
int openLine(const std::string& path, speed_t speed)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "idle_floor: %s: %s\n", path.c_str(), std::strerror(errno));
        return -1;
    }
    termios settings{};
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        ::cfsetspeed(&settings, speed);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return fd;
}

// The line work of one 10 ms poll.
class LineWork {
public:
    LineWork(int controller, int modbus) : m_controller(controller), m_modbus(modbus) {}

    void poll()
    {
        if (m_controller >= 0) {
            [[maybe_unused]] const ssize_t got = ::read(m_controller, m_area.data(), m_area.size());
        }
        if (m_modbus < 0)
            return;
        // 500 ms a round: the request at tick 0, its answer read at tick 20.
        if (m_tick == 0) {
            for (const std::uint8_t& byte : m_request) {
                [[maybe_unused]] const ssize_t written = ::write(m_modbus, &byte, 1);
            }
        } else if (m_tick == 20) {
            [[maybe_unused]] const ssize_t got = ::read(m_modbus, m_area.data(), m_area.size());
        }
        m_tick = (m_tick + 1) % 50;
    }

private:
    int m_controller;
    int m_modbus;
    int m_tick = 0;
    darvent::ModbusRequest m_request = darvent::makeReadCoilsRequest(2);
    std::array<std::uint8_t, 4096> m_area{};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string controllerPath;
    std::string modbusPath;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--controller-port") == 0)
            controllerPath = argv[++i];
        else if (std::strcmp(argv[i], "--modbus-port") == 0)
            modbusPath = argv[++i];
    }
    const int controller = controllerPath.empty() ? -1 : openLine(controllerPath, B57600);
    const int modbus = modbusPath.empty() ? -1 : openLine(modbusPath, B9600);
    if ((!controllerPath.empty() && controller < 0) || (!modbusPath.empty() && modbus < 0))
        return 1;
    LineWork lines(controller, modbus);

    QWidget window;
    window.resize(1280, 900);
    window.show();

    QTimer receivePoll;
    receivePoll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&receivePoll, &QTimer::timeout, [&lines] { lines.poll(); });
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
    if (controller >= 0)
        ::close(controller);
    if (modbus >= 0)
        ::close(modbus);
    return rc;
}

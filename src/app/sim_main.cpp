// darvent-sim: the simulated installation on two pseudo-terminals. Prints the controller and
// ModBus line paths, then takes switch commands on standard input until "quit".
#include "core/protocol/status_layout.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/modbus_console.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/pty_simulator.h"
#include "platform/sim/sim_console.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

// The handler may interrupt the main flow at any point, so it does no more than set this flag. The
// main loop tests it before each poll.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// A steady clock does not jump when the system time is set. The simulator and the console both get
// this function, so their times share one origin.
std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void usage()
{
    std::printf("usage: darvent-sim [--log-commands] [--log-frames] [--exit-on-eof] [--seed N]\n"
                "  --log-commands  print \"cmd <index> <value>\" for every valid command frame\n"
                "  --log-frames    print \"status dk=<byte 325> kc=<byte 323> <byte 322>\" when a status\n"
                "                  frame has gone onto the line\n"
                "  --exit-on-eof   end when standard input closes\n"
                "  --seed N        seed of the byte timing and garbage generator\n");
}

} // namespace

int main(int argc, char** argv)
{
    bool logCommands = false;
    bool logFrames = false;
    bool exitOnEof = false;
    std::uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log-commands") {
            logCommands = true;
        } else if (arg == "--log-frames") {
            logFrames = true;
        } else if (arg == "--exit-on-eof") {
            exitOnEof = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            // Base 0 lets the prefix choose the number system: 0x10 is 16, 010 is 8, and text
            // without a number gives 0. A --seed with nothing after it falls through to the
            // unknown option branch and exit status 2.
            seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            std::fprintf(stderr, "darvent-sim: unknown option %s\n", arg.c_str());
            usage();
            return 2;
        }
    }

    // The braces zero sa_flags, so SA_RESTART is not set: a read cut short by a signal returns
    // EINTR, and the loop comes back to its g_stop test.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // With SIGPIPE ignored, a write to a pipe whose reader has gone returns an error and does not
    // end the process.
    std::signal(SIGPIPE, SIG_IGN);

    darvent::ControllerModel model(seed);
    darvent::PtySimulator simulator(model, steadyMs);
    darvent::SimConsole console(model, steadyMs);
    darvent::ModbusDeviceModel modbusDevice;
    simulator.setModbusPeer(&modbusDevice);
    darvent::ModbusConsole modbusConsole(modbusDevice);
    if (logCommands) {
        // Standard output into a pipe is buffered in blocks, so each line is flushed for a program
        // that waits for it.
        model.setCommandObserver([](const darvent::SimCommandRecord& record) {
            std::printf("cmd %u %u\n", record.index, record.value);
            std::fflush(stdout);
        });
    }

    if (logFrames) {
        model.setFrameArrivalObserver([](const darvent::SimFrameArrival& arrival) {
            namespace at = darvent::status_offset;
            const auto& b = arrival.block;
            std::printf("status dk=%u kc=%u %u\n", b[at::kPagingConsole], b[at::kKcGroups1to8], b[at::kKcGroups9to16]);
            std::fflush(stdout);
        });
    }

    std::string error;
    if (!simulator.open(error)) {
        std::fprintf(stderr, "darvent-sim: %s\n", error.c_str());
        return 1;
    }
    // The paths are asked for after open() has succeeded, and flushed at once so that a waiting
    // program can connect.
    std::printf("controller: %s\nmodbus: %s\n", simulator.controllerPath().c_str(), simulator.modbusPath().c_str());
    std::fflush(stdout);

    // The descriptor becomes non-blocking, so a wake-up without data cannot hold up the serving of
    // the lines. Later -1 marks a closed input.
    int input = STDIN_FILENO;
    ::fcntl(input, F_SETFL, ::fcntl(input, F_GETFL) | O_NONBLOCK);
    std::string pending;
    bool quit = false;
    while (!quit && g_stop == 0) {
        const short events = simulator.pollOnce(input);
        if (input < 0 || (events & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;

        char buffer[1024];
        const ssize_t n = ::read(input, buffer, sizeof buffer);
        // Nothing to read yet, or a signal came in between: neither means that the input has
        // ended.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0) {
            // Standard input has closed: a terminal-less run keeps serving the lines.
            if (exitOnEof)
                break;
            input = -1;
            continue;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        // One read may bring several lines or part of one. With "a\nb" the line "a" runs and "b"
        // stays in pending until its newline comes. After a quit the lines behind it are not run.
        for (std::size_t eol; !quit && (eol = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            const darvent::SimConsole::Reply reply =
                darvent::ModbusConsole::handles(line) ? modbusConsole.execute(line) : console.execute(line);
            if (!reply.text.empty()) {
                std::fprintf(reply.ok ? stdout : stderr, "%s\n", reply.text.c_str());
                std::fflush(reply.ok ? stdout : stderr);
            }
            quit = reply.quit;
        }
    }
    return 0;
}

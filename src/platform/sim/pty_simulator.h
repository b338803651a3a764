// Runs the simulated installation on two pseudo-terminals, one per adapter line, so that a
// station can open their slave ends as serial ports (the darvent-sim program).
#pragma once

#include "platform/sim/controller_model.h"
#include "platform/sim/sim_line_peer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace darvent {

class PtySimulator {
public:
    // Upper bound of one wait, so that changes made between waits (console commands) show
    // in the next frame without delay and the loop stays responsive.
    static constexpr int kMaxWaitMs = 50;
    // Bytes the far end does not take are held up to this many, then lost like on a line.
    static constexpr std::size_t kWriteBacklog = 4096;

    PtySimulator(ControllerModel& model, std::function<std::int64_t()> nowMs);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // Creates both pseudo-terminals in raw mode. On failure error says why.
    bool open(std::string& error);
    const std::string& controllerPath() const { return m_lines[0].path; }
    const std::string& modbusPath() const { return m_lines[1].path; }

    // The device on the ModBus line; without one the line takes bytes and answers nothing.
    void setModbusPeer(SimLinePeer* peer) { m_lines[1].peer = peer; }

    // Moves whatever is due between the model and the pseudo-terminals, without waiting.
    void service();
    // Serves the lines, then waits until the model has something to do, a line has bytes,
    // extraFd (for instance standard input) is readable, or maxWaitMs has passed; serves the
    // lines again. Returns the poll events of extraFd (0 when not given or not ready).
    short pollOnce(int extraFd = -1, int maxWaitMs = kMaxWaitMs);

private:
    struct Line {
        int master = -1;
        int slave = -1; // kept open so the master never reports a hang-up while no one listens
        std::string path;
        SimLinePeer* peer = nullptr;
        std::vector<std::uint8_t> backlog;
    };

    bool openLine(Line& line, std::string& error);
    void serviceLine(Line& line, std::int64_t nowMs);

    ControllerModel& m_model;
    std::function<std::int64_t()> m_nowMs;
    std::array<Line, 2> m_lines;
};

} // namespace darvent

// The text commands of darvent-sim: one line in, the installation switched, one line out.
// Contacts, groups, faults, consoles, silence and garbage, and a one-line status summary.
#pragma once

#include "platform/sim/controller_model.h"

#include <cstdint>
#include <functional>
#include <string>

namespace darvent {

class SimConsole {
public:
    struct Reply {
        bool ok = true;    // false: the line was not understood; text says why
        bool quit = false; // the operator asked to end the program
        std::string text;  // to print, one line; empty for blank input
    };

    SimConsole(ControllerModel& model, std::function<std::int64_t()> nowMs);

    Reply execute(const std::string& line);
    // "frames=... commands=... heartbeat=... zones=..." on one line.
    std::string statusLine() const;
    static std::string helpText();

private:
    ControllerModel& m_model;
    std::function<std::int64_t()> m_nowMs;
};

} // namespace darvent

/*
 * Turns a line of text into calls on the controller model and a reply. execute splits the line
 * into words, picks a branch by the first one and validates the arguments before it touches the
 * model, so a refused line changes nothing. statusLine goes the other way and prints the model's
 * counters and entries as key=value pairs. Ending the program is left to the caller, which is told
 * through the quit flag of the reply.
 */
#include "platform/sim/sim_console.h"
#include "platform/sim/console_words.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace darvent {

using console_words::done;
using console_words::fail;
using console_words::parseNumber;
using console_words::parseSwitch;

SimConsole::SimConsole(ControllerModel& model, std::function<std::int64_t()> nowMs)
    : m_model(model), m_nowMs(std::move(nowMs))
{}

std::string SimConsole::helpText()
{
    return "commands: contact DK N on|off; console-select DK; group N on|off; battery B on|off; "
           "linefault B MASK; block B present|absent; block B group G; block B display CODE; "
           "console K ok|fault|absent; silent on|off; garbage on|off; status; help; quit";
}

SimConsole::Reply SimConsole::execute(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    // Extraction skips runs of whitespace, so "  group   3  on " still gives three words.
    for (std::string word; in >> word;)
        w.push_back(word);
    // A blank line is no error: the default reply has ok set and no text.
    if (w.empty())
        return Reply{};

    const std::string& cmd = w[0];
    // The command word is not counted: "contact 2 5 on" has four words and argc 3.
    const auto argc = w.size() - 1;
    int a = 0;
    int b = 0;
    bool on = false;

    if (cmd == "quit" || cmd == "exit")
        return Reply{true, true, "bye"};
    if (cmd == "help")
        return Reply{true, false, helpText()};
    if (cmd == "status")
        return Reply{true, false, statusLine()};

    if (cmd == "contact") {
        // The count is tested first and || stops at the first failure, so w[1] to w[3] are not
        // read when they do not exist. The other commands rely on the same order.
        if (argc != 3 || !parseNumber(w[1], 1, ControllerModel::kConsoleCount, a) ||
            !parseNumber(w[2], 1, ControllerModel::kDkContactCount, b) || !parseSwitch(w[3], "on", "off", on))
            return fail("usage: contact DK(1-9) N(1-8) on|off");
        m_model.setDkContact(a, b, on);
        return done();
    }
    if (cmd == "console-select") {
        // The range starts at 0 here, unlike in contact, so that the selection can also be moved
        // off every console.
        if (argc != 1 || !parseNumber(w[1], 0, ControllerModel::kConsoleCount, a))
            return fail("usage: console-select DK(0-9)");
        m_model.selectConsole(a);
        return done();
    }
    if (cmd == "group") {
        if (argc != 2 || !parseNumber(w[1], 1, ControllerModel::kContactGroupCount, a) ||
            !parseSwitch(w[2], "on", "off", on))
            return fail("usage: group N(1-16) on|off");
        m_model.setContactGroup(a, on);
        return done();
    }
    if (cmd == "battery") {
        if (argc != 2 || !parseNumber(w[1], 1, ControllerModel::kBlockCount, a) || !parseSwitch(w[2], "on", "off", on))
            return fail("usage: battery B(1-64) on|off");
        m_model.setBatteryFault(a, on);
        return done();
    }
    if (cmd == "linefault") {
        if (argc != 2 || !parseNumber(w[1], 1, ControllerModel::kBlockCount, a) || !parseNumber(w[2], 0, 255, b))
            return fail("usage: linefault B(1-64) MASK(0-255)");
        // The bound of 255 in the check above makes this narrowing lossless.
        m_model.setLineFault(a, static_cast<std::uint8_t>(b));
        return done();
    }
    if (cmd == "block") {
        // Two or three arguments are possible depending on the form, so only the minimum is
        // checked here and each form below tests its exact count.
        if (argc < 2 || !parseNumber(w[1], 1, ControllerModel::kBlockCount, a))
            return fail("usage: block B(1-64) present|absent|group G|display CODE");
        // A failed match is not yet an error, since the third word may name another form. "block 5
        // group" has argc 2 but is neither present nor absent, matches no later form and ends at
        // the usage text.
        if (argc == 2 && parseSwitch(w[2], "present", "absent", on)) {
            m_model.setBlockPresent(a, on);
            return done();
        }
        // The limit of 15 fits the four bits that a block's group takes in its status record.
        if (argc == 3 && w[2] == "group" && parseNumber(w[3], 0, 15, b)) {
            m_model.setBlockGroup(a, static_cast<std::uint8_t>(b));
            return done();
        }
        if (argc == 3 && w[2] == "display" && parseNumber(w[3], 0, 255, b)) {
            m_model.setDisplayCode(a, static_cast<std::uint8_t>(b));
            return done();
        }
        return fail("usage: block B(1-64) present|absent|group G|display CODE");
    }
    if (cmd == "console") {
        if (argc != 2 || !parseNumber(w[1], 1, ControllerModel::kConsoleCount, a))
            return fail("usage: console K(1-9) ok|fault|absent");
        if (w[2] == "ok" || w[2] == "fault") {
            // Both flags are set each time, so the result does not depend on earlier commands:
            // "console 3 fault" after "console 3 absent" leaves console 3 present and faulty.
            m_model.setConsolePresent(a, true);
            m_model.setConsoleFault(a, w[2] == "fault");
            return done();
        }
        if (w[2] == "absent") {
            m_model.setConsolePresent(a, false);
            // The fault is cleared with the presence, so none lingers should the console be made
            // present again by another route.
            m_model.setConsoleFault(a, false);
            return done();
        }
        return fail("usage: console K(1-9) ok|fault|absent");
    }
    if (cmd == "silent" || cmd == "garbage") {
        if (argc != 1 || !parseSwitch(w[1], "on", "off", on))
            return fail("usage: " + cmd + " on|off");
        if (cmd == "silent")
            m_model.setSilent(on);
        else
            m_model.setGarbage(on);
        return done();
    }
    // Every branch above returns, so this is reached only when the first word matched no command.
    return fail("unknown command '" + cmd + "' (try help)");
}

std::string SimConsole::statusLine() const
{
    const std::int64_t last = m_model.lastHeartbeatMs();
    // A negative last time gives an age of -1 instead of a difference. With the clock at 12500 and
    // a last heartbeat at 12000 the age is 500. The cast matches the %lld in the format below.
    const long long age = last < 0 ? -1 : static_cast<long long>(m_nowMs() - last);
    char head[320];
    std::snprintf(head, sizeof head,
                  "frames=%u commands=%u rejected=%u heartbeat=%u heartbeats=%u heartbeat_age_ms=%lld "
                  "resets=%u address=%u select=%d all=%u mask=0x%02x broadcast=%u silent=%d garbage=%d zones=",
                  m_model.statusFramesSent(), m_model.validCommandCount(), m_model.rejectedByteCount(),
                  m_model.lastHeartbeatValue(), m_model.heartbeatCount(), age, m_model.controlResetCount(),
                  m_model.entry(100), m_model.selectedConsole(), m_model.entry(ControllerModel::kEntryAll),
                  m_model.entry(ControllerModel::kEntryAlertMask), m_model.entry(ControllerModel::kEntryBroadcast),
                  m_model.silent() ? 1 : 0, m_model.garbage() ? 1 : 0);
    std::string text = head;
    for (int n = 1; n <= 8; ++n) {
        // Two hex digits and the terminator fit in four bytes. The first eight blocks are listed,
        // with a comma before each but the first, as in "00,ff,00".
        char zone[4];
        std::snprintf(zone, sizeof zone, "%02x", m_model.block(n).zoneState);
        if (n > 1)
            text += ',';
        text += zone;
    }
    return text;
}

} // namespace darvent

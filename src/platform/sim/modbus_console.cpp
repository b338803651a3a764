/*
 * Turns one typed line into calls on the simulated ModBus device and a text reply. execute splits
 * the line into words, picks the command by the second word and checks word count and ranges
 * before it touches the device, so a refused line changes nothing. Accepted settings answer with
 * done(), help and status with their own text. No state is kept here beyond the device reference;
 * statusLine reads its values back from the device.
 */
#include "platform/sim/modbus_console.h"
#include "platform/sim/console_words.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace darvent {

using console_words::done;
using console_words::fail;
using console_words::parseNumber;
using console_words::parseSwitch;

bool ModbusConsole::handles(const std::string& line)
{
    // Extraction skips leading blanks, and an empty line leaves the word empty, so it is not
    // taken.
    std::istringstream in(line);
    std::string first;
    in >> first;
    return first == "mb";
}

std::string ModbusConsole::helpText()
{
    return "modbus device: mb coil N(1-255) on|off; mb coils clear; mb address A(0-247); "
           "mb exception CODE(1-255)|off; mb silent on|off; mb late MS(0 = on time); mb status; mb help";
}

SimConsole::Reply ModbusConsole::execute(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;)
        w.push_back(word);
    if (w.empty() || w[0] != "mb")
        return fail("not a ModBus command");
    // A bare "mb" makes this wrap round to a huge unsigned value, but cmd is then "help", which
    // returns before argc is read. The commands below test argc before they index w[2] or w[3],
    // which exist only when enough words were typed.
    const std::size_t argc = w.size() - 2;
    const std::string cmd = w.size() > 1 ? w[1] : "help";
    long value = 0;
    bool on = false;

    if (cmd == "help")
        return SimConsole::Reply{true, false, helpText()};
    if (cmd == "status")
        return SimConsole::Reply{true, false, statusLine()};
    if (cmd == "coil") {
        if (argc != 2 || !parseNumber(w[2], 1, ModbusDeviceModel::kCoilCount, value) ||
            !parseSwitch(w[3], "on", "off", on))
            return fail("usage: mb coil N(1-255) on|off");
        m_device.setCoil(static_cast<int>(value), on);
        return done();
    }
    if (cmd == "coils") {
        if (argc != 1 || w[2] != "clear")
            return fail("usage: mb coils clear");
        m_device.clearCoils();
        return done();
    }
    if (cmd == "address") {
        if (argc != 1 || !parseNumber(w[2], 0, 247, value))
            return fail("usage: mb address A(0-247)");
        m_device.setAddress(static_cast<std::uint8_t>(value));
        return done();
    }
    if (cmd == "exception") {
        if (argc == 1 && w[2] == "off") {
            m_device.setForcedException(0);
            return done();
        }
        // 0 is refused as a number because the device takes it as no forced exception; "off" is
        // the word for that.
        if (argc != 1 || !parseNumber(w[2], 1, 255, value))
            return fail("usage: mb exception CODE(1-255)|off");
        m_device.setForcedException(static_cast<std::uint8_t>(value));
        return done();
    }
    if (cmd == "silent") {
        if (argc != 1 || !parseSwitch(w[2], "on", "off", on))
            return fail("usage: mb silent on|off");
        m_device.setSilent(on);
        return done();
    }
    if (cmd == "late") {
        if (argc != 1 || !parseNumber(w[2], 0, 60'000, value))
            return fail("usage: mb late MS(0-60000)");
        m_device.setLateMs(value);
        return done();
    }
    return fail("unknown ModBus command '" + cmd + "' (try mb help)");
}

std::string ModbusConsole::statusLine() const
{
    std::ostringstream out;
    // The cast makes the stream print a number; a std::uint8_t would come out as a character.
    out << "mb address=" << static_cast<int>(m_device.address()) << " coils=";
    bool any = false;
    for (int relay = 1; relay <= ModbusDeviceModel::kCoilCount; ++relay) {
        if (!m_device.coil(relay))
            continue;
        out << (any ? "," : "") << relay;
        any = true;
    }
    // A dash stands for no coil on, so the field is never blank.
    if (!any)
        out << '-';
    out << " requests=" << m_device.requestCount() << " answers=" << m_device.answerCount()
        << " exception=" << static_cast<int>(m_device.forcedException()) << " silent=" << (m_device.silent() ? 1 : 0)
        << " late_ms=" << m_device.lateMs();
    return out.str();
}

} // namespace darvent

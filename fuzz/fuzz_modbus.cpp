// Fuzz target for the ModBus answer evaluation: arbitrary answers (valid, damaged, raw, of
// any length) meet arbitrary relay number and address field contents. It must never crash
// or read outside the answer, must change the inputs only on a 37-byte answer whose CRC
// holds, and must then give each group exactly its relay's coil.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/core/modbus_rig.h"
#include "core/modbus/crc16.h"

namespace {

using darvent::Bytes;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_modbus: %s\n", what);
    std::abort();
}

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    std::string text(std::size_t maxLength)
    {
        std::string s;
        const std::size_t n = next() % (maxLength + 1);
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(static_cast<char>(next()));
        return s;
    }
};

// The group's bit as the relay field says, computed independently of the station's code.
std::uint8_t expectedInput(const Bytes& answer, const darvent::RelayNumberFields& fields)
{
    std::uint8_t input = 0;
    for (int g = 0; g < 8; ++g) {
        const std::string& t = fields.text[static_cast<std::size_t>(g)].get();
        if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int relay = std::stoi(t);
        if (relay < 1 || relay > 255)
            continue;
        if (answer.at(3 + static_cast<std::size_t>((relay - 1) / 8)) & (1u << ((relay - 1) % 8)))
            input = static_cast<std::uint8_t>(input | (1u << g));
    }
    return input;
}

bool crcHolds(const Bytes& a)
{
    const std::uint16_t crc = darvent::crc16Modbus(a.data(), 35);
    return a[35] == darvent::crcLow(crc) && a[36] == darvent::crcHigh(crc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace darvent;
    Reader in{data, size};
    ModbusRig m(false);
    Bytes pending;
    while (in.more()) {
        const std::uint8_t op = in.next();
        switch (op % 6) {
        case 0: { // a valid answer
            std::array<std::uint8_t, 32> coils{};
            for (auto& c : coils)
                c = in.next();
            const Bytes a = coilAnswer(coils);
            pending.insert(pending.end(), a.begin(), a.end());
            break;
        }
        case 1: { // a valid answer with one byte damaged
            std::array<std::uint8_t, 32> coils{};
            coils.fill(in.next());
            Bytes a = coilAnswer(coils);
            a[in.next() % a.size()] ^= static_cast<std::uint8_t>(in.next() | 1);
            pending.insert(pending.end(), a.begin(), a.end());
            break;
        }
        case 2: { // raw bytes
            const std::size_t n = in.next();
            for (std::size_t i = 0; i < n && in.more(); ++i)
                pending.push_back(in.next());
            break;
        }
        case 3: // a relay number field, as a settings file may hold it or as typed
            if (in.next() & 1)
                m.mb->relays().load(in.next() % 8 + 1, in.text(5));
            else
                m.mb->relays().keyReleased(in.next() % 8 + 1, in.text(5));
            break;
        case 4: { // the address field
            m.mb->settings().changeAddress(in.text(4));
            if (in.next() & 1)
                m.mb->settings().addressFocusLeft();
            const std::string& a = m.mb->settings().addressText.get();
            if (a.empty() || a.size() > 2 || a.find_first_not_of("0123456789") != std::string::npos)
                fail("address field holds something other than one or two digits");
            break;
        }
        case 5: { // one poll cycle: request, then what has arrived is evaluated
            const auto sentBefore = m.writes().size();
            m.rig.scheduler.fireNow(StationTimer::ModbusRequest);
            if (m.writes().size() != sentBefore + 8)
                fail("request is not eight one-byte writes");
            const auto address = static_cast<std::uint8_t>(std::stoi(m.mb->settings().addressText.get()));
            if (m.writes()[sentBefore][0] != address || m.writes()[sentBefore + 1][0] != 0x01)
                fail("request does not carry the field's address");
            const std::uint8_t before = m.input();
            if (!pending.empty())
                m.deviceSends(pending);
            m.rig.scheduler.fireNow(StationTimer::ModbusReceive);
            if (m.rig.driver.queued(m.handle()) != 0)
                fail("bytes left waiting after the evaluation");
            if (pending.size() == 37) {
                if (!m.answering())
                    fail("a 37-byte answer does not count as answering");
                const std::uint8_t want = crcHolds(pending) ? expectedInput(pending, m.mb->relays()) : before;
                if (m.input() != want)
                    fail("inputs differ from the relays' coils");
            } else if (m.input() != before) {
                fail("inputs changed without a 37-byte answer");
            }
            pending.clear();
            break;
        }
        }
    }
    return 0;
}

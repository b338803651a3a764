// Any status block the controller may send: the overview and the block status window
// draw it without fault and keep their rules. Input: ten bytes of monitor check boxes,
// ten bytes marking blocks whose address byte is made to answer, then the status block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/state/block_status.h"
#include "core/state/image_list.h"
#include "core/state/overview.h"
#include "core/timing/timer_table.h"
#include "../tests/core/state_fakes.h"

namespace {

using namespace darvent;

void check(bool condition)
{
    // The condition is tested at run time and ends in abort(), so the rules still hold in a build
    // with NDEBUG, where assert() would vanish.
    if (!condition)
        std::abort();
}

// Bits count from the lowest bit of the first byte: i = 10 reads mask[1], bit 2. Callers pass a
// number that starts at 1 minus one.
bool bitAt(const std::uint8_t* mask, int i) { return ((mask[i / 8] >> (i % 8)) & 1) != 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t monitor[10] = {};
    std::uint8_t answer[10] = {};
    // Input shorter than twenty bytes leaves the rest of both masks zero, so short inputs still
    // run as blocks without a monitor mark or a forced answer.
    for (std::size_t i = 0; i < 10 && i < size; ++i)
        monitor[i] = data[i];
    for (std::size_t i = 10; i < 20 && i < size; ++i)
        answer[i - 10] = data[i];

    FakeStatusSource status;
    for (std::size_t i = 20; i < size && i - 20 < kStatusBlockSize; ++i)
        status.block[i - 20] = data[i];
    // A block answers when the first of its five bytes repeats its own number. Random data seldom
    // does that, so the mask forces it: n = 3 writes 3 at offset 10.
    for (int n = 1; n <= kBlockCount; ++n)
        if (bitAt(answer, n - 1))
            status.block[5 * static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(n);

    DevicePanels panels;
    for (int d = 1; d <= kDeviceCount; ++d)
        panels.device(d).monitored.set(bitAt(monitor, d - 1));
    // The remainder 0 to 10 less one gives -1 to 9. The same byte also serves as the first monitor
    // mask byte, so the two vary together.
    FixedAlertSource source(size > 0 ? data[0] % 11 - 1 : -1);
    NoContactSimulation simulation;
    HeldModbusInput modbus;
    Property<Caption> caption{Caption{kFaultCaption, colors::kRed, false}};
    Property<int> tabImage{image_list::kNone};
    Overview overview(status, panels, source, simulation, modbus, FaultSummaryView{caption, tabImage});
    status.fresh = true;
    overview.draw();
    check(!status.fresh);

    bool anyRed = false;
    for (int d = 1; d <= kDeviceCount; ++d) {
        const DevicePanel& panel = panels.device(d);
        const Rgb c = panel.color();
        check(c == panel_colors::kGreen || c == panel_colors::kRed || c == panel_colors::kGrey);
        // Together these rules tie colour to state: grey exactly when unmonitored, and green only
        // when present. A monitored device may be red whether present or not.
        check(panel.monitored() || (c == panel_colors::kGrey && !panel.present()));
        check(!panel.monitored() || c != panel_colors::kGrey);
        check(c != panel_colors::kGreen || panel.present());
        anyRed = anyRed || c == panel_colors::kRed;
    }
    for (int n = 1; n <= kBlockCount; ++n)
        check(panels.block(n).present() == (panels.block(n).monitored() && status.block[5 * (n - 1)] == n));
    check(caption().visible == anyRed);
    check(tabImage() == (anyRed ? image_list::kFault : image_list::kNone));

    ManualScheduler scheduler;
    scheduler.createStationTimers();
    BlockStatus window(scheduler, status);
    for (int n = 1; n <= kBlockCount; ++n) {
        check(window.open(n));
        window.refresh();
        const std::string& text = window.view().displayCode();
        check(!text.empty() && (text == "0" || text[0] == 'C' || text[0] == 'F'));
        // The lamp follows the address byte alone, so it may be lime for a block that is not
        // monitored.
        check(window.view().rs485Lamp() == (status.block[5 * (n - 1)] == n ? colors::kLime : colors::kRed));
        window.closed();
    }
    return 0;
}

/*
 * Redraws the panels and lamps from the status block, one pass per tick. Simulated contact bytes
 * are written into the block before the lamps are lit, so everything drawn afterwards reads the
 * same data. The device panels are coloured next, and the fault summary comes last because it
 * reads those colours back instead of the block. The new-status flag gates all of this except the
 * ModBus lamps, and it is cleared only once the drawing is complete.
 */
#include "core/state/overview.h"

#include "core/state/image_list.h"
#include "core/state/status_block.h"

namespace darvent {

namespace {

// Bit k-1 of the byte drives lamp first + k - 1: value 0x05 with first 8 lights lamps 8 and 10 and
// idles the other six. The row must hold at least first + 8 lamps, since the index is not checked.
template <std::size_t N>
void lightRow(std::array<Property<Rgb>, N>& row, std::size_t first, std::uint8_t value)
{
    for (int k = 1; k <= 8; ++k)
        row[first + static_cast<std::size_t>(k - 1)].set(bitOf(value, k) ? contact_colors::kActive
                                                                         : contact_colors::kIdle);
}

} // namespace

ContactLamps::ContactLamps()
{
    for (auto& lamp : dk)
        lamp.set(contact_colors::kIdle);
    for (auto& lamp : kc)
        lamp.set(contact_colors::kIdle);
    for (auto& lamp : mb)
        lamp.set(contact_colors::kIdle);
}

Overview::Overview(StatusSource& status, DevicePanels& panels, const AlertSourceChoice& source,
                   const ContactSimulation& simulation, ModbusInput& modbus, FaultSummaryView faultSummary)
    : m_status(status), m_panels(panels), m_source(source), m_simulation(simulation), m_modbus(modbus),
      m_fault(faultSummary)
{}

void Overview::draw()
{
    // The paging console's simulation panel is drawn live while it is shown.
    if (m_simulation.pagingConsole())
        m_status.setNewStatus();
    // Sampled once, after a shown simulation panel may have raised the flag, so both tests below
    // agree within a tick.
    const bool fresh = m_status.newStatus();
    if (fresh) {
        drawPagingConsole();
        drawControllerGroups();
    }
    // The ModBus input byte does not come with the status block: its lamps follow it at
    // every tick, also while the controller line is silent.
    drawModbus();
    if (!fresh)
        return;
    drawConsoles();
    drawBlocks();
    drawFaultSummary();
    m_status.clearNewStatus();
}

void Overview::drawPagingConsole()
{
    // Items 0 and -1 both idle the row, and a simulated byte is then not written into the block.
    if (m_source.alertSourceItem() > 0) {
        if (const auto simulated = m_simulation.pagingConsole())
            m_status.substitute(status_offset::kPagingConsole, *simulated);
        lightRow(m_lamps.dk, 0, m_status.statusBlock()[status_offset::kPagingConsole]);
    } else {
        lightRow(m_lamps.dk, 0, 0);
    }
}

void Overview::drawControllerGroups()
{
    if (const auto simulated = m_simulation.controllerGroups1to8())
        m_status.substitute(status_offset::kKcGroups1to8, *simulated);
    lightRow(m_lamps.kc, 0, m_status.statusBlock()[status_offset::kKcGroups1to8]);
    if (const auto simulated = m_simulation.controllerGroups9to16())
        m_status.substitute(status_offset::kKcGroups9to16, *simulated);
    lightRow(m_lamps.kc, 8, m_status.statusBlock()[status_offset::kKcGroups9to16]);
}

void Overview::drawModbus()
{
    if (const auto simulated = m_simulation.modbus())
        m_modbus.substitute(*simulated);
    lightRow(m_lamps.mb, 0, m_modbus.inputByte());
}

void Overview::drawConsoles()
{
    const StatusBlock& status = m_status.statusBlock();
    for (int k = 1; k <= kConsoleCount; ++k) {
        DevicePanel& panel = m_panels.console(k);
        if (!panel.monitored()) {
            panel.color.set(panel_colors::kGrey);
            panel.present.set(false);
            continue;
        }
        const bool inOrder = consoleInOrder(consoleByte(status, k));
        panel.color.set(inOrder ? panel_colors::kGreen : panel_colors::kRed);
        panel.present.set(inOrder);
    }
}

void Overview::drawBlocks()
{
    const StatusBlock& status = m_status.statusBlock();
    for (int n = 1; n <= kBlockCount; ++n) {
        DevicePanel& panel = m_panels.block(n);
        if (!panel.monitored()) {
            panel.color.set(panel_colors::kGrey);
            panel.present.set(false);
            continue;
        }
        const BlockRecord record = blockRecord(status, n);
        panel.color.set(blockFaulty(record, n) ? panel_colors::kRed : panel_colors::kGreen);
        // Presence is separate from colour: a block that answers with a battery fault is red yet
        // present.
        panel.present.set(blockAnswers(record, n));
    }
}

void Overview::drawFaultSummary()
{
    bool fault = false;
    // The search stops at the first red panel. Unmonitored devices were painted grey just before,
    // so they raise no fault.
    for (int d = 1; d <= kDeviceCount && !fault; ++d)
        fault = m_panels.device(d).color() == panel_colors::kRed;
    m_fault.blockFaultText.set(Caption{kFaultCaption, colors::kRed, fault});
    m_fault.tabImage.set(fault ? image_list::kFault : image_list::kNone);
}

} // namespace darvent

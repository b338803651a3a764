// The overview: the drawing half of the exchange tick turns the status block into the
// device panels of the tab "Контроль", the contact lamps of the three alert sources, and
// the fault summary (the caption MessageErrorZB and the icon of the tab). Nothing is
// redrawn unless the status block brought something new.
#pragma once

#include <array>

#include "core/common/caption.h"
#include "core/common/property.h"
#include "core/common/rgb.h"
#include "core/state/device_panels.h"
#include "core/state/overview_inputs.h"
#include "core/state/status_source.h"

namespace darvent {

inline constexpr const char* kFaultCaption = "Неисправность в системе ZB!";

namespace contact_colors {
inline constexpr Rgb kActive = fromBgr(0x00FF00);
inline constexpr Rgb kIdle = fromBgr(0x808080);
} // namespace contact_colors

// The input lamps of the scenario tabs.
struct ContactLamps {
    std::array<Property<Rgb>, 8> dk{};  // Ind_KontrInGroup1 ... Ind_KontrInGroup8: status byte 325
    std::array<Property<Rgb>, 16> kc{}; // Ind_KontrInGroup1_KC ... 16_KC: bytes 323, then 322
    std::array<Property<Rgb>, 8> mb{};  // Ind_KontrInGroup1_MB ... 8_MB: the ModBus input byte
    ContactLamps();
};

// Where the fault summary shows: the status strip's caption and the tab's image index.
struct FaultSummaryView {
    Property<Caption>& blockFaultText;
    Property<int>& tabImage;
};

class Overview {
public:
    Overview(StatusSource& status, DevicePanels& panels, const AlertSourceChoice& source,
             const ContactSimulation& simulation, ModbusInput& modbus, FaultSummaryView faultSummary);
    Overview(const Overview&) = delete;
    Overview& operator=(const Overview&) = delete;

    // The drawing half of Timer_animation, after the sending half.
    void draw();

    ContactLamps& lamps() { return m_lamps; }
    const ContactLamps& lamps() const { return m_lamps; }

private:
    void drawPagingConsole();
    void drawControllerGroups();
    void drawModbus();
    void drawConsoles();
    void drawBlocks();
    void drawFaultSummary();

    StatusSource& m_status;
    DevicePanels& m_panels;
    const AlertSourceChoice& m_source;
    const ContactSimulation& m_simulation;
    ModbusInput& m_modbus;
    FaultSummaryView m_fault;
    ContactLamps m_lamps;
};

} // namespace darvent

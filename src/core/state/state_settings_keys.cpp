/*
 * Gives the settings registry a reader and a writer for each stored value of the system state,
 * plus the console refreshes of a load. The callbacks hold references to the state and its panels,
 * so the state must outlive their use.
 */
#include "core/state/state_settings_keys.h"

#include <algorithm>
#include <string>

#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "core/state/system_state.h"

namespace darvent {

void bindSystemState(SettingsRegistry& r, SystemState& state)
{
    DevicePanels& panels = state.panels();
    for (int n = 1; n <= keys::kDevicesZB; ++n) {
        DevicePanel& p = panels.block(n);
        r.bindText(
            keys::nameZB(n), [&p] { return p.name.get(); }, [&p](const std::string& v) { p.name.set(v); });
        // The loaded flag goes through setMonitored, the same path as the operator's check box,
        // which takes a device number and not a block number.
        r.bindFlag(
            keys::controlZB(n), [&p] { return p.monitored.get(); },
            [&state, n](bool v) { state.setMonitored(blockDevice(n), v); });
    }
    for (int m = 1; m <= keys::kDevicesVL; ++m) {
        DevicePanel& p = panels.console(m);
        r.bindText(
            keys::nameVL(m), [&p] { return p.name.get(); }, [&p](const std::string& v) { p.name.set(v); });
        r.bindFlag(
            keys::controlVL(m), [&p] { return p.monitored.get(); },
            [&state, m](bool v) { state.setMonitored(consoleDevice(m), v); });
    }
    r.bindHook(LoadHook::ConsoleBroadcast, [&state] { state.console().refreshBroadcast(); });
    r.bindBlockRefresh([&state](int b) { state.console().refreshBlock(b); });
    // Stored as the window's opacity: 255 - position.
    BlockStatus& block = state.blockStatus();
    r.bindNumber(
        "TransparentForm2", [&block] { return 255 - block.view().blockStatusTransparency.get(); },
        [&state](int opacity) {
            // The wider type keeps the subtraction from overflowing on an extreme stored number.
            // Opacity 200 gives position 55; opacity 100 gives 155, which is held at 100.
            const long long position = 255LL - opacity;
            state.setTransparency(static_cast<int>(std::clamp<long long>(position, 0, 100)));
        });
}

} // namespace darvent

/*
 * Ties the ModBus relay numbers, device address and baud rate to their settings keys by getter and
 * setter callbacks. These hold references into the ModbusLink, so it must outlive their use.
 */
#include "core/modbus/modbus_settings_keys.h"

#include <cstddef>
#include <string>

#include "core/config/settings_layout.h"
#include "core/config/settings_registry.h"
#include "core/modbus/modbus_link.h"

namespace darvent {

void bindModbus(SettingsRegistry& r, ModbusLink& modbus)
{
    RelayNumberFields& relays = modbus.relays();
    for (int g = 1; g <= keys::kRelays; ++g) {
        auto& text = relays.text.at(static_cast<std::size_t>(g - 1));
        // g is captured by value because the loop variable is gone when the setter runs.
        r.bindText(
            keys::relay(g), [&text] { return text.get(); }, [&relays, g](const std::string& v) { relays.load(g, v); });
    }
    ModbusSettings& settings = modbus.settings();
    // Loading takes the same path as typing: "123" puts the last accepted address back.
    r.bindText(
        "ScriptEdit_adr_ModBus", [&settings] { return settings.addressText.get(); },
        [&settings](const std::string& v) { settings.changeAddress(v); });
    r.bindNumber(
        "ScriptSetBaudeRate", [&settings] { return settings.baudRateItem.get(); },
        [&settings](int v) {
            settings.loadBaudRate(loadedSelection(v, static_cast<int>(modbus_texts::kBaudItems.size())));
        });
}

} // namespace darvent

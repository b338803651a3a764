// The relay number fields Set_N_Rele_step1 ... Set_N_Rele_step8 of the ModBus scenario groups:
// which coil of the block drives each group, their key rules, and their enabling by the
// group's "Активация" box (a group in use keeps its relay number).
#pragma once

#include <array>
#include <string>

#include "core/common/property.h"
#include "core/modbus/modbus_frames.h"

namespace darvent {

class RelayNumberFields {
public:
    static constexpr int kCount = modbus::kGroupCount;

    // Texts "1" ... "8": group N uses relay N; every field enabled.
    RelayNumberFields();
    RelayNumberFields(const RelayNumberFields&) = delete;
    RelayNumberFields& operator=(const RelayNumberFields&) = delete;

    // Index 0 is group 1.
    std::array<Property<std::string>, kCount> text;
    std::array<Property<bool>, kCount> enabled;

    // A key was released in the field of group 1 ... 8, which now holds `fieldText`.
    void keyReleased(int group, const std::string& fieldText);
    // The settings file gives the field's text; it is kept as it is.
    void load(int group, const std::string& fieldText);
    // The "Активация" box of the group (In_groupN_MB) was ticked or unticked.
    void setActivated(int group, bool ticked);
    // The start of a scenario run disables every field, its stop enables every field.
    void setAllEnabled(bool value);

    // The relay numbers the poll uses; fields without a number 1 ... 255 give none.
    RelayNumbers relayNumbers() const;

private:
    static bool validGroup(int group) { return group >= 1 && group <= kCount; }
};

} // namespace darvent

// The system state and operator console as one piece: the device panels, the overview,
// the zone console, the name editor and the block status window, wired to the command
// image, the status block and the inputs of the other subsystems.
#pragma once

#include <functional>

#include "core/state/block_status.h"
#include "core/state/device_panels.h"
#include "core/state/name_editor.h"
#include "core/state/overview.h"
#include "core/state/overview_inputs.h"
#include "core/state/state_controls.h"
#include "core/state/status_source.h"
#include "core/state/zone_console.h"

namespace darvent {

class CommandImage;
class Scheduler;

// Inputs owned by other subsystems.
struct StateInputs {
    const AlertSourceChoice& source;     // SourceOpov
    const ContactSimulation& simulation; // the hidden simulation panels
    ModbusInput& modbus;                 // the ModBus input byte
    const DkPassFlag& dkPass;            // a paging-console pass is running
};

// Controls of other windows that this subsystem drives.
struct StateOutputs {
    FaultSummaryView faultSummary;            // MessageErrorZB and the icon of TabSheet1
    Property<bool>& setAddressEnabled;        // SetAddressKC5120, locked during a broadcast
    std::function<void()> startButtonRelease; // Timer_clear_color_bt, shared with other buttons
};

class SystemState final : public StateControls {
public:
    // Attaches Timer_animation_sost_bloka. The release timer Timer_clear_color_bt is shared
    // with other buttons: its owner lends its start and calls console().restoreButtonColours()
    // on each tick.
    SystemState(Scheduler& scheduler, CommandImage& image, StatusSource& status, StateInputs inputs,
                StateOutputs outputs);
    SystemState(const SystemState&) = delete;
    SystemState& operator=(const SystemState&) = delete;

    DevicePanels& panels() { return m_panels; }
    Overview& overview() { return m_overview; }
    ZoneConsole& console() { return m_console; }
    NameEditor& nameEditor() { return m_nameEditor; }
    BlockStatus& blockStatus() { return m_blockStatus; }

    // The drawing half of the exchange tick.
    void drawingHalf() { m_overview.draw(); }

    StateViews views();

    // StateControls
    void pressZone(int n, int k) override { m_console.pressZone(n, k); }
    void pressAll() override { m_console.pressAll(); }
    void pressBroadcast() override { m_console.pressBroadcast(); }
    void consoleButtonReleased() override { m_console.buttonReleased(); }
    void setMonitored(int device, bool monitored) override;
    void pointerMoved(int x, int y) override { m_nameEditor.pointerMoved(x, y); }
    void panelMouseDown(int device, MouseButton button) override { m_nameEditor.panelMouseDown(device, button); }
    void editorTextChanged(const std::string& text) override { m_nameEditor.setText(text); }
    void editorKeyDown(int key) override { m_nameEditor.keyDown(key); }
    bool openBlockStatus(int n) override { return m_blockStatus.open(n); }
    void blockStatusClosed() override { m_blockStatus.closed(); }
    void toggleLegend() override { m_blockStatus.toggleLegend(); }
    void setTransparency(int position) override { m_blockStatus.setTransparency(position); }

private:
    DevicePanels m_panels;
    Overview m_overview;
    ZoneConsole m_console;
    NameEditor m_nameEditor;
    BlockStatus m_blockStatus;
};

} // namespace darvent

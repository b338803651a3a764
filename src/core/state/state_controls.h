// What the windows get of the system state: read-only views of what they draw and the
// operator actions they may forward.
#pragma once

#include <string>

#include "core/state/block_status.h"
#include "core/state/device_panels.h"
#include "core/state/name_editor.h"
#include "core/state/overview.h"
#include "core/state/zone_console.h"

namespace darvent {

class StateControls {
public:
    virtual ~StateControls() = default;

    // Tab "Управление": zone buttons (ZBn, SPk), Panel87, Panel69, and a button released.
    virtual void pressZone(int n, int k) = 0;
    virtual void pressAll() = 0;
    virtual void pressBroadcast() = 0;
    virtual void consoleButtonReleased() = 0;

    // Tab "Контроль": monitor check box of device 1 ... 73, pointer and mouse on a device
    // panel, the name editor.
    virtual void setMonitored(int device, bool monitored) = 0;
    virtual void pointerMoved(int x, int y) = 0;
    virtual void panelMouseDown(int device, MouseButton button) = 0;
    virtual void editorTextChanged(const std::string& text) = 0;
    virtual void editorKeyDown(int key) = 0;

    // Block status window: a double click on block panel n opens it (false: already open,
    // show nothing); the window reports its closing and the clicks on Bt_status.
    virtual bool openBlockStatus(int n) = 0;
    virtual void blockStatusClosed() = 0;
    virtual void toggleLegend() = 0;
    // Settings tab: Transparent_form2 moved.
    virtual void setTransparency(int position) = 0;
};

struct StateViews {
    const DevicePanels& panels;
    const ContactLamps& contactLamps;
    const ZoneConsoleView& console;
    const NameEditorView& nameEditor;
    const BlockStatusView& blockStatus;
    StateControls& controls;
};

} // namespace darvent

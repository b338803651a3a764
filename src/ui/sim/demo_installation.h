// What the demo mode sets up on top of the simulated installation: its devices marked as
// installed on the overview, and one block with a battery fault, so that the overview
// shows green, red and grey panels from the start.
#pragma once

namespace darvent {

class ControllerModel;
class StateControls;

inline constexpr int kDemoFaultyBlock = 5;

void prepareDemoInstallation(ControllerModel& model, StateControls& state);

} // namespace darvent

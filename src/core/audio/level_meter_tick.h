// The level meter's tick while no player is attached: Timer_MusicVisualiz runs once per
// re-arm of the background thread and stops itself. MessagePlayer's display tick replaces it.
#pragma once

namespace darvent {

class Scheduler;

class LevelMeterTick {
public:
    // Attaches the handler of Timer_MusicVisualiz.
    explicit LevelMeterTick(Scheduler& scheduler);
    LevelMeterTick(const LevelMeterTick&) = delete;
    LevelMeterTick& operator=(const LevelMeterTick&) = delete;

private:
    void tick();

    Scheduler& m_scheduler;
};

} // namespace darvent

#include "core/station/station.h"

#include "core/shell/shell_text.h"

namespace darvent {

Station::Station(StationEnvironment env) : m_env(std::move(env))
{
    m_link = std::make_unique<ControllerLink>(m_env.scheduler, m_env.adapters, m_env.ports, m_env.dialogs,
                                              m_env.pause, m_env.requestQuit);
    attachTimers();
}

Station::~Station() = default;

std::string Station::configPath() const
{
    return m_env.workDir + "/Config.ini";
}

void Station::attachTimers()
{
    Scheduler& s = m_env.scheduler;
    s.timer(timers::Timer_animation).setHandler([this] { exchangeTick(); });
    s.timer(timers::Timer_tmp).setHandler([this] { housekeepingTick(); });
    // The level meter runs once per re-arm of the background thread.
    s.timer(timers::Timer_MusicVisualiz).setHandler([&s] { s.timer(timers::Timer_MusicVisualiz).stop(); });
}

void Station::exchangeTick()
{
    m_link->exchangeTick();
    // Drawing half: fresh status is taken once per tick. The overview itself is drawn
    // here too once it exists; consuming the flag keeps the receive throttle honest.
    if (m_link->newStatus())
        m_link->clearNewStatus();
}

void Station::housekeepingTick()
{
    m_journal.housekeeping();
    // The ModBus inputs and the scenario indicators of the controller groups are not
    // wired yet: no input enabled, not answering, no indicator lit.
    m_link->housekeepingTick(HousekeepingInputs{});
}

bool Station::create()
{
    // Run-time state is fresh: every subsystem object starts cleared.
    m_journal.createForStart();
    m_shell.caption.set(mainWindowCaption(m_env.version));
    if (const auto increment = m_env.clock.clockIncrement100ns())
        m_shell.label589.set(timerPrecisionCaption(*increment, m_env.decimalSeparator));

    std::string audioError;
    if (!m_player.initOutput(audioError)) {
        m_env.dialogs.informAndWait(audioError, DialogIcon::Error);
        return false;
    }
    m_settings.setCurrent(configPath());
    m_link->openAtStartup();
    return true;
}

void Station::activate(int screenWidth)
{
    m_link->onActivated();
    m_journal.setRetentionReference(m_env.clock.now());
    if (!m_firstActivationDone)
        m_env.rearm.start();

    if (!m_firstActivationDone) {
        if (screenWidth == 1024)
            m_shell.windowScale.set(0.8);
        m_shell.maximized.set(true);
        if (m_env.fileExists(configPath())) {
            m_settings.load();
        } else {
            m_env.dialogs.inform(kNoConfigMessage, DialogIcon::None);
        }
        m_firstActivationDone = true;
    }

    m_shell.tabSheet4Image.set(4);
    m_journal.removeOld();
    m_env.scheduler.timer(timers::Timer_animation).start();
    m_env.help.showHelp();
    if (m_link->adapters().modbusOpen())
        m_env.scheduler.timer(timers::Timer_txd_MB).start();
    m_env.scheduler.timer(timers::Timer_tmp).start();
}

void Station::close()
{
    if (m_env.dialogs.askYesNo(kSaveQuestion, DialogIcon::None) == Answer::Yes)
        m_settings.save();
    m_player.release();
    if (m_journal.isOpen())
        m_journal.close();
}

} // namespace darvent

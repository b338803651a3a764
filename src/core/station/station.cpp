#include "core/station/station.h"

#include "core/shell/shell_text.h"
#include "core/station/adapter_modbus_line.h"
#include "core/timing/timer_table.h"

namespace darvent {

// The settings tab's controls forwarded to the link.
class Station::LinkControlsOfLink final : public LinkControls {
public:
    explicit LinkControlsOfLink(ControllerLink& link) : m_link(link) {}
    void selectControllerAddress(int itemIndex) override { m_link.selectControllerAddress(itemIndex); }
    void resetPressed() override { m_link.resetPressed(); }
    void resetReleased() override { m_link.resetReleased(); }

private:
    ControllerLink& m_link;
};

class Station::HousekeepingStandIns final : public HousekeepingInputSource, public SettingsChangedIndicator {
public:
    HousekeepingInputs housekeepingInputs() const override { return HousekeepingInputs{}; }
    void updateSettingsIndicator() override {}
};

Station::Station(StationEnvironment env)
    : m_env(std::move(env)),
      m_link(std::make_unique<ControllerLink>(m_env.scheduler, m_env.adapters, m_env.ports, m_env.dialogs,
                                              m_env.pause, m_env.requestQuit)),
      m_linkControls(std::make_unique<LinkControlsOfLink>(*m_link)),
      m_modbusLine(std::make_unique<AdapterModbusLine>(m_link->adapters(), m_env.adapters)),
      m_modbus(std::make_unique<ModbusLink>(m_env.scheduler, *m_modbusLine)), m_statusSource(*m_link),
      m_state(std::make_unique<SystemState>(
          m_env.scheduler, m_link->image(), m_statusSource,
          StateInputs{m_alertSource, m_simulation, m_modbusInput, m_dkPass},
          StateOutputs{FaultSummaryView{m_shell.messageErrorZB, m_shell.tabSheet1Image},
                       m_link->view().setAddressKC5120Enabled})),
      m_animation(m_env.scheduler, *m_link),
      m_standIns(std::make_unique<HousekeepingStandIns>()),
      m_housekeeping(m_env.scheduler, m_link->exchange(), m_link->image(), m_env.journal, *m_standIns, *m_standIns),
      m_journalSettings(m_env.journal, m_env.scheduler.timer(timers::Timer_clear_color_bt)),
      m_scenarioJournal(m_env.journal)
{
    m_animation.setDrawer([this] { m_state->drawingHalf(); });
    // One release of any console button restores every button face, whoever owns it.
    Timer& release = m_env.scheduler.timer(timers::Timer_clear_color_bt);
    release.setHandler([this, &release] {
        release.stop();
        m_link->restoreButtonColour();
        m_state->console().restoreButtonColours();
        m_journalSettings.restoreButtonColour();
    });
}

Station::~Station() = default;

std::string Station::configPath() const
{
    return m_env.workDir + "/Config.ini";
}

StationViews Station::views()
{
    return StationViews{m_shell,
                        m_link->view(),
                        *m_linkControls,
                        *this,
                        m_state->views(),
                        m_env.journal.view(),
                        m_journalSettings.view(),
                        m_journalSettings,
                        m_housekeeping.captions(),
                        m_modbus->settings(),
                        m_env.playerView,
                        m_env.playerControls};
}

bool Station::create()
{
    // Run-time state is fresh: every subsystem object starts cleared.
    m_env.journal.createForStart();
    m_shell.caption.set(mainWindowCaption(m_env.version));
    if (const auto increment = m_env.clock.clockIncrement100ns())
        m_shell.label589.set(timerPrecisionCaption(*increment, m_env.decimalSeparator));

    std::string audioError;
    if (!m_env.player.initOutput(audioError)) {
        m_env.dialogs.informAndWait(audioError, DialogIcon::Error);
        return false;
    }
    m_env.settings.setCurrent(configPath());
    m_link->openAtStartup();
    return true;
}

void Station::activate(int screenWidth)
{
    m_link->onActivated();
    m_env.journal.setRetentionReference(m_env.clock.now());
    if (!m_firstActivationDone)
        m_env.rearm.start();

    if (!m_firstActivationDone) {
        if (screenWidth == 1024)
            m_shell.windowScale.set(0.8);
        m_shell.maximized.set(true);
        if (m_env.fileExists(configPath())) {
            m_env.settings.load();
        } else {
            m_env.dialogs.inform(kNoConfigMessage, DialogIcon::None);
        }
        m_firstActivationDone = true;
    }

    m_shell.tabSheet4Image.set(4);
    m_env.journal.removeOld();
    m_env.scheduler.timer(timers::Timer_animation).start();
    m_env.help.showHelp();
    m_modbus->onActivated();
    m_env.scheduler.timer(timers::Timer_tmp).start();
}

void Station::close()
{
    if (m_env.dialogs.askYesNo(kSaveQuestion, DialogIcon::None) == Answer::Yes)
        m_env.settings.save();
    m_env.player.release();
    m_env.journal.close();
}

} // namespace darvent

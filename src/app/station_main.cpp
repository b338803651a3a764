// darvent-station: the operator station. Without options it talks to the USB adapters
// found through udev; --controller-port/--modbus-port name the devices instead, and
// --demo runs it on the in-process simulated installation with the simulator window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/station_run.h"
#include "core/audio/message_player.h"
#include "core/config/settings_file_slot.h"
#include "core/config/station_settings.h"
#include "core/common/build_info.h"
#include "core/journal/event_journal.h"
#include "core/shell/help_locator.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "platform/clock/system_clock.h"
#include "platform/locale/locale_formats.h"
#include "platform/null_serial_ports.h"
#include "platform/process/station_lock.h"
#include "platform/process/termination_signals.h"
#include "platform/serial/tty_adapter_driver.h"
#include "platform/serial/tty_serial_ports.h"
#include "platform/serial/udev_monitor.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "platform/audio/sdl_audio_backend.h"
#include "ui/animation_thread.h"
#include "ui/audio/qt_message_file_dialog.h"
#include "ui/main_window.h"
#include "ui/qt_key_state.h"
#include "ui/qt_scheduler.h"
#include "ui/qt_services.h"
#include "ui/sim/demo_installation.h"
#include "ui/sim/sim_window.h"
#include "ui/station_style.h"

using namespace darvent;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    applyStationLook(app);
    QApplication::setApplicationName("darvent-station");
    QApplication::setApplicationVersion(build_info::kVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription("Контроль и управление системой DARVENT 5000");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption workdir("workdir", "Station folder: Config.ini, \"Logs Recording\", image/ and Help/.", "DIR",
                               QDir::currentPath());
    QCommandLineOption demo("demo", "Run on the simulated installation and open the simulator window.");
    QCommandLineOption controllerPort("controller-port", "Use this tty as adapter 0 (the controller link).", "PATH");
    QCommandLineOption modbusPort("modbus-port", "Use this tty as adapter 1 (the ModBus line).", "PATH");
    QCommandLineOption traceLink("trace-link",
                                 "Print controller link events (accepted status frames, silence) on stderr.");
    QCommandLineOption runScenarios("run-scenarios",
                                    "Start the scenario run once start-up (the settings load included) has completed, "
                                    "as if the operator pressed \"Запустить сценарий\".");
    parser.addOptions({workdir, demo, controllerPort, modbusPort, traceLink, runScenarios});
    parser.process(app);

    const QString dir = QFileInfo(parser.value(workdir)).absoluteFilePath();
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        std::fprintf(stderr, "darvent-station: cannot use the station folder %s\n", qPrintable(dir));
        return 2;
    }

    // One station per station folder: two would fight over the adapters, the journal and
    // Config.ini. The lock is on the folder itself (a read-only folder locks too) and dies
    // with its process, so a crash never leaves it behind.
    const StationLock stationLock = StationLock::take(QFile::encodeName(dir).toStdString());
    if (stationLock.outcome() == StationLock::Outcome::HeldByAnother) {
        const std::string text = "Станция уже запущена в папке " + dir.toStdString() + ".";
        std::fprintf(stderr, "darvent-station: another station runs in %s\n", qPrintable(dir));
        QtDialogs lockDialogs;
        lockDialogs.informAndWait(text, DialogIcon::Error);
        return 1;
    }
    // A folder whose file system has no locks still serves; only the guard is missing.
    if (stationLock.outcome() == StationLock::Outcome::Failed)
        std::fprintf(stderr,
                     "darvent-station: cannot lock the station folder %s: %s; a second station there would "
                     "not be refused\n",
                     qPrintable(dir), stationLock.error().c_str());

    QtScheduler scheduler;
    createStationTimers(scheduler);
    SystemClock clock;
    QtDialogs dialogs;
    QtKeyState keys;
    DeferredHelp help;
    QtRearmThread rearm(scheduler, [&scheduler] { scheduler.timer(timers::Timer_MusicVisualiz).start(); });

    // Adapters: the simulated installation, named devices, or the USB adapters udev lists.
    std::unique_ptr<AdapterLines> driver;
    std::unique_ptr<SerialPorts> ports;
    std::unique_ptr<UdevMonitor> monitor;
    std::function<void()> devicesChanged; // set once the station exists
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<ModbusDeviceModel> modbusDevice; // the demo's ModBus device on adapter 1
    SimAdapterDriver* sim = nullptr;
    const bool demoMode = parser.isSet(demo);
    if (demoMode) {
        const auto start = std::chrono::steady_clock::now();
        model = std::make_unique<ControllerModel>();
        auto simDriver = std::make_unique<SimAdapterDriver>(*model, [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        });
        simDriver->setDevicesChangedCallback([&devicesChanged] {
            if (devicesChanged)
                devicesChanged();
        });
        modbusDevice = std::make_unique<ModbusDeviceModel>();
        simDriver->setModbusPeer(modbusDevice.get());
        sim = simDriver.get();
        driver = std::move(simDriver);
        ports = std::make_unique<NullSerialPorts>();
    } else {
        auto tty = std::make_unique<TtyAdapterDriver>();
        std::vector<std::string> explicitPorts;
        if (parser.isSet(modbusPort) && !parser.isSet(controllerPort)) {
            std::fprintf(stderr, "darvent-station: --modbus-port needs --controller-port (adapter 0)\n");
            return 2;
        }
        if (parser.isSet(controllerPort)) {
            explicitPorts.push_back(parser.value(controllerPort).toStdString());
            if (parser.isSet(modbusPort))
                explicitPorts.push_back(parser.value(modbusPort).toStdString());
        }
        if (!explicitPorts.empty()) {
            tty->setExplicitPorts(explicitPorts);
            ports = std::make_unique<NullSerialPorts>();
        } else {
            ports = std::make_unique<TtySerialPorts>();
            monitor = std::make_unique<UdevMonitor>([&devicesChanged] {
                if (devicesChanged)
                    devicesChanged();
            });
        }
        driver = std::move(tty);
    }
    const bool realPorts = !demoMode && !parser.isSet(controllerPort);

    bool quitRequested = false;
    // Audio: SDL2_mixer; its end-of-stream notifications reach this thread through Qt.
    SdlAudioBackend audio(postThroughQt(&scheduler));
    QtMessageFileDialog messageFiles;
    std::function<void(const std::string&)> showTitle; // set once the station exists
    MessagePlayer player(
        PlayerEnvironment{scheduler, audio, dialogs, messageFiles,
                          [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); },
                          [&showTitle](const std::string& title) {
                              if (showTitle)
                                  showTitle(title);
                          }});
    // Journal files in "Logs Recording" of the station folder, dated the operator's way.
    auto journalFiles = makePosixJournalFileSystem();
    EventJournal journal(*journalFiles, clock, dialogs, dir.toStdString());
    journal.setRegionalFormats(systemRegionalFormats());
    // The settings file is made from the station's models once the station exists.
    SettingsFileSlot settingsSlot;
    Station station(
        StationEnvironment{scheduler,
                           clock,
                           dialogs,
                           keys,
                           *driver,
                           *ports,
                           rearm,
                           help,
                           player,
                           player,
                           journal,
                           settingsSlot,
                           [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); },
                           [realPorts](int ms) {
                               // Only the on-board port probe pauses, and only when it really probes.
                               if (realPorts)
                                   QThread::msleep(static_cast<unsigned long>(ms));
                           },
                           [&quitRequested] {
                               quitRequested = true;
                               QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
                           },
                           dir.toStdString(),
                           build_info::kVersion,
                           localeDecimalSeparator(),
                           &player.view(),
                           &player});
    StationSettings settings(
        StationSettingsEnvironment{
            scheduler, dialogs, clock, systemRegionalFormats(), dir.toStdString(), dir.toStdString(),
            [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); },
            [&scheduler] { scheduler.timer(timers::Timer_clear_color_bt).start(); }},
        SettingsModels{station.journalSettings(), station.state(), player, station.modbus(), station.scenarios(),
                       station.link(), station.shell()});
    settingsSlot.attach(settings);
    // The player guards its buttons by the run and keeps the message selectors' lists.
    player.setRunFlagsSource([&station] {
        return ScenarioRunFlags{station.scenarios().engine().running(), station.scenarios().engine().paused()};
    });
    player.setMessageSelectors(&station.messageSelectors());

    // Unattended start: once the first activation and the settings load are over.
    QTimer unattended;
    if (parser.isSet(runScenarios)) {
        unattended.setInterval(100);
        QObject::connect(&unattended, &QTimer::timeout, [&] {
            if (!station.firstActivationDone() || settings.job().busy())
                return;
            unattended.stop();
            std::string reason;
            if (!station.startScenariosUnattended(reason))
                std::fprintf(stderr, "darvent-station: %s\n", reason.c_str());
        });
        unattended.start();
    }
    showTitle = [&station](const std::string& title) { station.showPlayerTitle(title); };
    devicesChanged = [&station] { station.link().onDevicesChanged(); };
    if (model)
        prepareDemoInstallation(*model, station.state());

    std::vector<Subscription> traces;
    if (parser.isSet(traceLink)) {
        const LinkView& view = station.link().view();
        traces.push_back(view.indKont3.subscribe([](const Rgb& c) {
            if (c == colors::kLime)
                std::fprintf(stderr, "link: status frame accepted\n");
        }));
        traces.push_back(view.label590.subscribe([](const Caption& c) {
            std::fprintf(stderr, c.text.empty() ? "link: exchange restored\n" : "link: silence: %s\n", c.text.c_str());
        }));
        traces.push_back(
            view.label586.subscribe([](const Caption& c) { std::fprintf(stderr, "link: %s\n", c.text.c_str()); }));
    }

    // SIGTERM, SIGINT and SIGHUP end the station in order on its own thread; further
    // signals wait for that end.
    TerminationSignals terminationSignals([&station](int) {
        station.endInOrder();
        QCoreApplication::exit(0);
    });

    // The simulator window stands beside the station's windows, not inside them.
    std::unique_ptr<SimWindow> simWindow;
    const int rc = runStation(
        StationRun{station, dialogs, help,
                   HelpLocator(HelpLocations{dir.toStdString(), QCoreApplication::applicationDirPath().toStdString(),
                                             HelpLocator::installedPathFor(
                                                 QCoreApplication::applicationDirPath().toStdString())}),
                   [&quitRequested] { return quitRequested; },
                   [&] {
                       if (sim) {
                           simWindow = std::make_unique<SimWindow>(*sim, *model, nullptr, modbusDevice.get());
                           simWindow->show();
                       }
                   },
                   [&] {
                       StationViews views = station.views();
                       views.settingsFile = &settings.tab();
                       views.settingsProgress = &settings.progress();
                       return views;
                   }});
    devicesChanged = nullptr;
    return rc;
}

// darvent-station: the operator station. Without options it talks to the USB adapters
// found through udev; --controller-port/--modbus-port name the devices instead, and
// --demo runs it on the in-process simulated installation with the simulator window;
// --check reports what the station would find, without a window, and ends.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "app/station_check.h"
#include "app/station_run.h"
#include "core/common/build_info.h"
#include "core/shell/help_locator.h"
#include "core/journal/journal_reader.h"
#include "core/station/station_assembly.h"
#include "platform/clock/system_clock.h"
#include "platform/locale/locale_formats.h"
#include "platform/null_serial_ports.h"
#include "platform/process/station_lock.h"
#include "platform/process/systemd_notifier.h"
#include "platform/process/termination_signals.h"
#include "platform/serial/tty_adapter_driver.h"
#include "platform/serial/tty_serial_ports.h"
#include "platform/serial/udev_monitor.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "platform/state/run_record_file.h"
#include "platform/state/adapter_role_file.h"
#include "platform/state/state_folder.h"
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

namespace {

struct Options {
    QCommandLineOption workdir{"workdir", "Station folder: Config.ini, \"Logs Recording\", image/ and Help/.", "DIR",
                               QDir::currentPath()};
    QCommandLineOption demo{"demo", "Run on the simulated installation and open the simulator window."};
    QCommandLineOption controllerPort{"controller-port", "Use this tty as adapter 0 (the controller link).", "PATH"};
    QCommandLineOption modbusPort{"modbus-port", "Use this tty as adapter 1 (the ModBus line).", "PATH"};
    QCommandLineOption traceLink{"trace-link",
                                 "Print controller link events (accepted status frames, silence) on stderr."};
    QCommandLineOption runScenarios{"run-scenarios",
                                    "Start the scenario run once start-up (the settings load included) has "
                                    "completed, as if the operator pressed \"Запустить сценарий\"."};
    QCommandLineOption check{"check", "Print what the station would find (adapters, sound output, Config.ini, "
                                      "journal folder, manual, another station) and what to do about each "
                                      "problem, then exit: 0 when there is no problem, 1 otherwise."};
};

void describeOptions(QCommandLineParser& parser, const Options& o)
{
    parser.setApplicationDescription("Контроль и управление системой DARVENT 5000");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({o.workdir, o.demo, o.controllerPort, o.modbusPort, o.traceLink, o.runScenarios, o.check});
}

// One station per station folder: two would fight over the adapters, the journal and
// Config.ini. The lock is on the folder itself (a read-only folder locks too) and dies with
// its process, so a crash never leaves it behind. Nothing when another station holds it.
std::optional<StationLock> takeStationFolder(const QString& dir)
{
    StationLock lock = StationLock::take(QFile::encodeName(dir).toStdString());
    if (lock.outcome() == StationLock::Outcome::HeldByAnother) {
        std::fprintf(stderr, "darvent-station: another station runs in %s\n", qPrintable(dir));
        QtDialogs lockDialogs;
        lockDialogs.informAndWait("Станция уже запущена в папке " + dir.toStdString() + ".", DialogIcon::Error);
        return std::nullopt;
    }
    // A folder whose file system has no locks still serves; only the guard is missing.
    if (lock.outcome() == StationLock::Outcome::Failed)
        std::fprintf(stderr,
                     "darvent-station: cannot lock the station folder %s: %s; a second station there would "
                     "not be refused\n",
                     qPrintable(dir), lock.error().c_str());
    return lock;
}

// The adapters: the simulated installation, named devices, or the USB adapters udev lists.
struct AdapterBackends {
    std::unique_ptr<AdapterLines> driver;
    std::unique_ptr<SerialPorts> ports;
    std::unique_ptr<UdevMonitor> monitor;
    std::unique_ptr<ControllerModel> model;          // the demo's controller
    std::unique_ptr<ModbusDeviceModel> modbusDevice; // the demo's ModBus device on adapter 1
    // Which USB adapter serves which line, kept between runs; none for named devices and the
    // demo.
    std::unique_ptr<AdapterRoleFile> roles;
    SimAdapterDriver* sim = nullptr;
    bool probesRealPorts = false;
    // Adapters plugged or unplugged; set once the station exists.
    std::function<void()> devicesChanged;

    // Only the on-board port probe pauses, and only when it really probes.
    std::function<void(int)> probePause() const
    {
        return [probes = probesRealPorts](int ms) {
            if (probes)
                QThread::msleep(static_cast<unsigned long>(ms));
        };
    }

    void changed()
    {
        if (devicesChanged)
            devicesChanged();
    }
};

bool makeAdapters(const QCommandLineParser& parser, const Options& o, const QString& dir, AdapterBackends& a)
{
    if (parser.isSet(o.demo)) {
        const auto start = std::chrono::steady_clock::now();
        a.model = std::make_unique<ControllerModel>();
        auto simDriver = std::make_unique<SimAdapterDriver>(*a.model, [start] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        });
        simDriver->setDevicesChangedCallback([&a] { a.changed(); });
        a.modbusDevice = std::make_unique<ModbusDeviceModel>();
        simDriver->setModbusPeer(a.modbusDevice.get());
        a.sim = simDriver.get();
        a.driver = std::move(simDriver);
        a.ports = std::make_unique<NullSerialPorts>();
        return true;
    }
    if (parser.isSet(o.modbusPort) && !parser.isSet(o.controllerPort)) {
        std::fprintf(stderr, "darvent-station: --modbus-port needs --controller-port (adapter 0)\n");
        return false;
    }
    auto tty = std::make_unique<TtyAdapterDriver>();
    if (parser.isSet(o.controllerPort)) {
        std::vector<std::string> explicitPorts{parser.value(o.controllerPort).toStdString()};
        if (parser.isSet(o.modbusPort))
            explicitPorts.push_back(parser.value(o.modbusPort).toStdString());
        tty->setExplicitPorts(explicitPorts);
        a.ports = std::make_unique<NullSerialPorts>();
    } else {
        a.ports = std::make_unique<TtySerialPorts>();
        a.probesRealPorts = true;
        if (const std::optional<std::string> state = stationStateFolder(QFile::encodeName(dir).toStdString()))
            a.roles = std::make_unique<AdapterRoleFile>(*state);
        else
            std::fprintf(stderr, "darvent-station: neither XDG_STATE_HOME nor HOME names a folder: the adapters' "
                                 "roles go by kernel order and are not remembered\n");
    }
    // A named device that comes back (a /dev/serial/by-id name, say) is retried at its udev
    // event as well as by the adapter manager's own retry.
    a.monitor = std::make_unique<UdevMonitor>([&a] { a.changed(); });
    a.driver = std::move(tty);
    return true;
}

// --trace-link: accepted status frames, silence and the controller line's state on stderr.
std::vector<Subscription> traceLink(const LinkView& view)
{
    std::vector<Subscription> traces;
    traces.push_back(view.frameAcceptedLamp.subscribe([](const Rgb& c) {
        if (c == colors::kLime)
            std::fprintf(stderr, "link: status frame accepted\n");
    }));
    traces.push_back(view.silenceText.subscribe([](const Caption& c) {
        std::fprintf(stderr, c.text.empty() ? "link: exchange restored\n" : "link: silence: %s\n", c.text.c_str());
    }));
    traces.push_back(view.controllerLinkText.subscribe(
        [](const Caption& c) { std::fprintf(stderr, "link: %s\n", c.text.c_str()); }));
    return traces;
}

// Start-up completes once the first activation and its settings load are over: then the run
// starts where it is asked to (--run-scenarios, or a crashed armed run before this one) or the
// reason it cannot is printed, and only then does the service manager hear READY.
void completeStartupWhenSettled(QTimer& timer, StationAssembly& assembly, bool arm)
{
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&timer, &assembly, arm] {
        if (!assembly.startupSettled())
            return;
        timer.stop();
        std::string reason;
        if (arm && !assembly.station().startScenariosUnattended(reason))
            std::fprintf(stderr, "darvent-station: %s\n", reason.c_str());
        assembly.loadBrisklyAtStart(false);
        assembly.station().startupCompleted();
    });
    timer.start();
}

// For the watchdog's own tests: DARVENT_TEST_BLOCK_MAIN_THREAD_AFTER_MS=N makes a handler on
// the main thread block for good N ms after start, as a hung handler would.
void blockMainThreadWhenAsked()
{
    const char* after = std::getenv("DARVENT_TEST_BLOCK_MAIN_THREAD_AFTER_MS");
    if (!after || !*after)
        return;
    QTimer::singleShot(std::atoi(after), [] {
        std::fprintf(stderr, "darvent-station: main thread blocked for the watchdog test\n");
        for (;;)
            QThread::sleep(3600);
    });
}

bool isFile(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

// Where the station looks for its manual; --check looks in the same places.
HelpLocations helpLocations(const QString& dir)
{
    const std::string appDir = QCoreApplication::applicationDirPath().toStdString();
    return HelpLocations{dir.toStdString(), appDir, HelpLocator::installedPathFor(appDir)};
}

// --check, --help and --version are decided before any application object exists: they
// open no window and need no display (an administrator's shell over ssh has none).
bool needsNoDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char* option : {"--check", "--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

// darvent-station --check: the report on standard output; nothing is locked, opened for
// longer than a look or written but a temporary file of the check's own. --help and
// --version print and end here, in the parser.
int runWithoutDisplay(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("darvent-station");
    QCoreApplication::setApplicationVersion(build_info::kVersion);
    const Options o;
    QCommandLineParser parser;
    describeOptions(parser, o);
    parser.process(app);
    if (parser.isSet(o.demo)) {
        std::fprintf(stderr, "darvent-station: --check looks at a real installation, not at --demo\n");
        return 2;
    }
    if (parser.isSet(o.modbusPort) && !parser.isSet(o.controllerPort)) {
        std::fprintf(stderr, "darvent-station: --modbus-port needs --controller-port (adapter 0)\n");
        return 2;
    }
    const QString dir = QFileInfo(parser.value(o.workdir)).absoluteFilePath();
    station_check::CheckInputs inputs;
    inputs.stationDir = QFile::encodeName(dir).toStdString();
    if (parser.isSet(o.controllerPort)) {
        std::vector<std::string> named{QFile::encodeName(parser.value(o.controllerPort)).toStdString()};
        if (parser.isSet(o.modbusPort))
            named.push_back(QFile::encodeName(parser.value(o.modbusPort)).toStdString());
        inputs.adapters = station_check::namedAdapters(named);
    } else {
        inputs.adapters.entries = listUsbTtyAdapters();
        inputs.adapters.roles = station_check::readRoleRecord(stationStateFolder(inputs.stationDir));
    }
    inputs.help = helpLocations(dir);
    SdlAudioBackend audio(postThroughQt(&app));
    DiskIniStorage storage;
    const station_check::Report report = station_check::runStationCheck(inputs, audio, storage);
    station_check::printReport(stdout, report);
    return station_check::exitStatus(report);
}

} // namespace

int main(int argc, char** argv)
{
    if (needsNoDisplay(argc, argv))
        return runWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    applyStationLook(app);
    QApplication::setApplicationName("darvent-station");
    QApplication::setApplicationVersion(build_info::kVersion);
    const Options o;
    QCommandLineParser parser;
    describeOptions(parser, o);
    parser.process(app);

    const QString dir = QFileInfo(parser.value(o.workdir)).absoluteFilePath();
    if (!QDir().mkpath(dir) || !QDir::setCurrent(dir)) {
        std::fprintf(stderr, "darvent-station: cannot use the station folder %s\n", qPrintable(dir));
        return 2;
    }
    const std::optional<StationLock> stationLock = takeStationFolder(dir);
    if (!stationLock)
        return 1;
    AdapterBackends adapters;
    if (!makeAdapters(parser, o, dir, adapters))
        return 2;

    QtScheduler scheduler;
    SystemClock clock;
    SystemSteadyClock steadyClock;
    SystemdNotifier serviceManager;
    // The run record lives outside the station folder, which may be read-only.
    RunRecordFile runRecords(stationStateFolder(QFile::encodeName(dir).toStdString()).value_or(std::string()));
    QtDialogs dialogs;
    QtKeyState keys;
    DeferredHelp help;
    // Audio: SDL2_mixer; its end-of-stream notifications reach this thread through Qt.
    SdlAudioBackend audio(postThroughQt(&scheduler));
    QtMessageFileDialog messageFiles;
    auto journalFiles = makePosixJournalFileSystem();
    const auto journalReader = makePosixJournalReader(); // the archive window's, read-only
    bool quitRequested = false;
    StationAssembly assembly(StationBackends{
        scheduler,
        clock,
        dialogs,
        keys,
        *adapters.driver,
        *adapters.ports,
        help,
        audio,
        messageFiles,
        *journalFiles,
        systemRegionalFormats(),
        [&scheduler](std::function<void()> restart) {
            return std::make_unique<QtRearmThread>(scheduler, std::move(restart));
        },
        isFile,
        adapters.probePause(),
        [&quitRequested] {
            quitRequested = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        dir.toStdString(),
        build_info::kVersion,
        localeDecimalSeparator(),
        nullptr,
        journalReader.get(),
        adapters.roles.get(),
        StationWatch{&serviceManager, &steadyClock, &runRecords, RegionalFormats::russian(),
                     [](const std::string& text) { std::fprintf(stderr, "darvent-station: %s\n", text.c_str()); }}});
    Station& station = assembly.station();
    if (const std::string notice = station.previousRunNotice(); !notice.empty())
        std::fprintf(stderr, "darvent-station: %s\n", notice.c_str());
    adapters.devicesChanged = [&station] { station.devicesChanged(); };
    if (adapters.model)
        prepareDemoInstallation(*adapters.model, station.views().state.controls);
    // A start that arms by itself loads its settings without the gauge's pauses.
    const bool arm = parser.isSet(o.runScenarios) || station.rearmAfterCrash();
    assembly.loadBrisklyAtStart(arm);
    QTimer startup;
    completeStartupWhenSettled(startup, assembly, arm);
    blockMainThreadWhenAsked();
    const auto traces = parser.isSet(o.traceLink) ? traceLink(station.views().link) : std::vector<Subscription>{};
    // SIGTERM, SIGINT and SIGHUP end the station in order; further signals wait for that end.
    TerminationSignals terminationSignals([&station](int) {
        station.endInOrder();
        QCoreApplication::exit(0);
    });
    std::unique_ptr<SimWindow> simWindow; // beside the station's windows, not inside them
    const int rc = runStation(
        StationRun{station, dialogs, help, HelpLocator(helpLocations(dir)), [&quitRequested] { return quitRequested; },
                   [&] {
                       if (adapters.sim) {
                           simWindow = std::make_unique<SimWindow>(*adapters.sim, *adapters.model, nullptr,
                                                                   adapters.modbusDevice.get());
                           simWindow->show();
                       }
                   },
                   [&assembly] { return assembly.views(); }, [&simWindow]() -> QWidget* { return simWindow.get(); }});
    adapters.devicesChanged = nullptr;
    return rc;
}

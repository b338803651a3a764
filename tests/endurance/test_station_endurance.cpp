// A day of the whole station on the simulated installation in virtual time: scenario passes
// from the paging console, the controller's contact groups and the ModBus relays every few
// minutes, the adapters pulled out and plugged back every ten minutes, the ModBus device
// going silent, noise on the controller line, the journal's daily re-creation and a settings
// save every hour. The journal is the real one on disk, the player the real one on a fake
// audio back end, the settings file the real one in the station folder.
//
// DARVENT_ENDURANCE_HOURS shortens the day (1 ... 24); the sanitizer build runs half of it.
//
// The month beside it: thirty days unattended with a 7-day journal retention, so journal files
// are really deleted from the station folder as the days pass; passes from all three sources,
// a settings save and the journal's re-creation every day, the adapters replugged every hour,
// and the resident memory of the last day against the second. DARVENT_MONTH_HOURS sets how
// many hours of each day the station runs (5 ... 24); the wall clock passes the rest of the
// day as a quiet night.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/audio/message_player.h"
#include "core/common/calendar.h"
#include "core/config/ini_document.h"
#include "core/station/station_assembly.h"
#include "core/station/station_probe.h"
#include "core/station/station_settings.h"
#include "core/journal/event_journal.h"
#include "core/journal/scenario_journal.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "core/fake_audio_backend.h"
#include "line_tap.h"
#include "platform/null_serial_ports.h"
#include "platform/sim/modbus_device_model.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;

// Fires right after the housekeeping tick of the same instant: both are started together,
// with the same interval, and a timer added later loses the tie.

constexpr LocalDateTime kStart{2024, 11, 20, 8, 0, 0, 0};
constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kCycle = 10 * kMinute; // one unplug per cycle
constexpr std::int64_t kFirstCycleAt = 10 * kSecond;
constexpr std::int64_t kStep = 10;

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(const ManualScheduler& scheduler) : m_scheduler(scheduler) {}
    LocalDateTime now() const override { return calendar::addMilliseconds(kStart, sinceStartMs()); }
    std::optional<std::int64_t> clockIncrement100ns() const override { return 156250; }
    // Wall-clock time since kStart.
    std::int64_t sinceStartMs() const { return m_scheduler.now() + skippedMs; }

    // Wall-clock time passed without the station running (the month's nights).
    std::int64_t skippedMs = 0;

private:
    const ManualScheduler& m_scheduler;
};

// The journal's real files on disk, each file's last-write time set to the station's clock
// after every write (the station's days pass in seconds of ours, and retention goes by that
// time), with a record of the bytes written into each file that still exists and of the
// lines written since the test last took them.
class StationTimeJournalFiles final : public JournalFileSystem {
public:
    explicit StationTimeJournalFiles(const VirtualClock& clock) : m_clock(clock) {}

    bool directoryExists(const std::string& path) const override { return m_real->directoryExists(path); }
    std::optional<JournalError> createDirectory(const std::string& path) override
    {
        return m_real->createDirectory(path);
    }
    std::unique_ptr<JournalFile> create(const std::string& path, JournalError& error) override
    {
        std::unique_ptr<JournalFile> file = m_real->create(path, error);
        if (!file)
            return file;
        written[path].clear();
        stamp(path);
        return std::make_unique<StampedFile>(*this, path, std::move(file));
    }
    std::vector<JournalFolderEntry> list(const std::string& folder, std::string_view suffix) const override
    {
        return m_real->list(folder, suffix);
    }
    bool remove(const std::string& path) override
    {
        if (!m_real->remove(path))
            return false;
        written.erase(path);
        lastWriteMs.erase(path);
        ++removed;
        return true;
    }

    // Bytes written into each file since it was created, by path.
    std::map<std::string, std::string> written;
    // The station's wall-clock time of each file's last write, since kStart.
    std::map<std::string, std::int64_t> lastWriteMs;
    // Lines (Windows-1251, without CR LF) written since the test last cleared this.
    std::vector<std::string> recentLines;
    int removed = 0;

private:
    class StampedFile final : public JournalFile {
    public:
        StampedFile(StationTimeJournalFiles& files, std::string path, std::unique_ptr<JournalFile> real)
            : m_files(files), m_path(std::move(path)), m_real(std::move(real))
        {}
        std::optional<JournalError> append(std::string_view bytes) override
        {
            std::optional<JournalError> error = m_real->append(bytes);
            if (!error) {
                m_files.written[m_path].append(bytes);
                m_files.recentLines.emplace_back(
                    bytes.substr(0, bytes.size() - std::min<std::size_t>(2, bytes.size())));
                m_files.stamp(m_path);
            }
            return error;
        }

    private:
        StationTimeJournalFiles& m_files;
        std::string m_path;
        std::unique_ptr<JournalFile> m_real;
    };

    void stamp(const std::string& path)
    {
        const LocalDateTime t = m_clock.now();
        std::tm parts{};
        parts.tm_year = t.year - 1900;
        parts.tm_mon = t.month - 1;
        parts.tm_mday = t.day;
        parts.tm_hour = t.hour;
        parts.tm_min = t.minute;
        parts.tm_sec = t.second;
        parts.tm_isdst = -1;
        const timeval at{std::mktime(&parts), static_cast<suseconds_t>(t.millisecond) * 1000};
        const timeval times[2] = {at, at};
        if (::utimes(path.c_str(), times) != 0)
            ADD_FAILURE() << "cannot set the last-write time of " << path;
        lastWriteMs[path] = m_clock.sinceStartMs();
    }

    const VirtualClock& m_clock;
    std::unique_ptr<JournalFileSystem> m_real = makePosixJournalFileSystem();
};

// The operator's file dialogs answer with the station's own Config.ini.
class OperatorDialogs final : public ScriptedDialogs {
public:
    std::string settingsPath;
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&, const std::string&) override
    {
        return settingsPath;
    }
};

class NoMessageFiles final : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

class StationFolder {
public:
    StationFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "darvent-endurance-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~StationFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string fromCp1251(const std::string& bytes)
{
    iconv_t cd = ::iconv_open("UTF-8", "CP1251");
    std::string in = bytes;
    std::string out(bytes.size() * 3 + 4, '\0');
    char* src = in.data();
    char* dst = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    const std::size_t rc = ::iconv(cd, &src, &left, &dst, &room);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return "<not Windows-1251>";
    out.resize(out.size() - room);
    return out;
}

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long peakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Resident memory of this process, from /proc/self/statm.
long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = -1;
    statm >> size >> resident;
    return resident < 0 ? -1 : resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

int monthHoursPerDay()
{
    const char* text = std::getenv("DARVENT_MONTH_HOURS");
    const int hours = text ? std::atoi(text) : 24;
    return std::clamp(hours, 5, 24);
}

int enduranceHours()
{
    const char* text = std::getenv("DARVENT_ENDURANCE_HOURS");
    const int hours = text ? std::atoi(text) : 24;
    return std::clamp(hours, 1, 24);
}

// The journal's words, written out here as the operator reads them.
std::string sourceText(Source source, int contact)
{
    const std::string n = std::to_string(contact);
    switch (source) {
    case Source::DK:
        return "Источник:DK-5230 адр. 1/контакт " + n;
    case Source::KC:
        return "Источник:KC5120-05/контакт " + n;
    case Source::MB:
        return contact == 1 ? "Источник: ModBus/контакт 1" : "Источник: ModBus/контакт " + n + " от ModBus";
    }
    return {};
}

std::string stepText(Source source, int g, int s)
{
    const std::string head = "Активация шага " + std::to_string(g) + "_" + std::to_string(s) + " алгоритма оповещения";
    switch (source) {
    case Source::DK:
        return g == 1 ? head + " групп" : head;
    case Source::KC:
        return head + " групп от KC5120-05";
    case Source::MB:
        return (g == 1 ? head + " групп" : head) + " от ModBus";
    }
    return {};
}

constexpr const char* kRunStarted = "Запуск выполнения сценария группы";
constexpr const char* kRunStopped = "Остановка выполнения сценария";
constexpr const char* kRunPaused = "Приостановка выполнения сценария";
constexpr const char* kRunResumed = "Продолжение выполнения сценария";

// How the tables are set up: which groups are in use and which steps armed, with or
// without a message. Group 6 of the console, 11 of the controller and 7 of ModBus are
// left out, so a lit input without a scenario must leave no line.
struct TableDesign {
    static bool enabled(Source source, int g)
    {
        switch (source) {
        case Source::DK:
            return g != 6;
        case Source::KC:
            return g != 11;
        case Source::MB:
            return g != 7;
        }
        return false;
    }
    // The playlist position the step plays, -1 none; nothing when the step is not armed.
    static std::optional<int> step(Source source, int g, int s)
    {
        switch (source) {
        case Source::DK:
            if (s == 1)
                return (g - 1) % 3;
            if (s == 3 && g % 2 == 1)
                return -1;
            return std::nullopt;
        case Source::KC:
            if (s == 2)
                return g % 3;
            if (s == 4 && g % 4 == 0)
                return -1;
            return std::nullopt;
        case Source::MB:
            if (s == 1)
                return 2;
            if (s == 4 && g % 2 == 0)
                return -1;
            return std::nullopt;
        }
        return std::nullopt;
    }
    static int repeatIndex(Source source, int g) { return source == Source::DK && g == 2 ? 1 : 0; }
};

struct ExpectedLine {
    std::string message;
    std::int64_t fromMs; // virtual time window in which it must have been written
    std::int64_t toMs;
};

// The faults the status strip showed, in order, as the journal must hold them: a line goes
// down ("не установлено") and comes back, the silence caption shows and goes. Watched on the
// strip's own texts, apart from the station's record of them.
class StripFaults {
public:
    StripFaults(const LinkView& view, const ManualScheduler& scheduler) : m_scheduler(scheduler)
    {
        watchLine(view.controllerLinkText, link_texts::kControllerDown, link_texts::kControllerUp,
                  journal_messages::kControllerLinkLost, journal_messages::kControllerLinkBack);
        watchLine(view.modbusLinkText, link_texts::kModbusDown, link_texts::kModbusUp,
                  journal_messages::kModbusLinkLost, journal_messages::kModbusLinkBack);
        m_watches.push_back(view.silenceText.subscribe([this, shown = !view.silenceText.get().text.empty()](
                                                           const Caption& c) mutable {
            if (c.text.empty() == !shown)
                return;
            shown = !c.text.empty();
            seen(shown ? journal_messages::kSilenceBegan : journal_messages::kSilenceEnded);
        }));
    }

    static bool isFaultLine(const std::string& message)
    {
        static const std::set<std::string> kLines{
            journal_messages::kControllerLinkLost, journal_messages::kControllerLinkBack,
            journal_messages::kModbusLinkLost,     journal_messages::kModbusLinkBack,
            journal_messages::kSilenceBegan,       journal_messages::kSilenceEnded,
        };
        return kLines.count(message) != 0;
    }

    const std::vector<ExpectedLine>& lines() const { return m_lines; }
    // For a run too long to keep every line: the journal's next fault line against the oldest
    // fault not yet matched, which is then forgotten. An empty text when they agree.
    std::string matchNext(const std::string& message)
    {
        if (m_matched >= m_lines.size())
            return "a fault line the strip never showed: " + message;
        const std::string expected = m_lines[m_matched].message;
        ++m_matched;
        if (m_matched == m_lines.size()) {
            m_lines.clear();
            m_matched = 0;
        }
        return expected == message ? std::string() : "fault line " + message + " where the strip showed " + expected;
    }
    std::size_t unmatched() const { return m_lines.size() - m_matched; }

private:
    void watchLine(const Property<Caption>& text, const char* downText, const char* upText, const char* lost,
                   const char* back)
    {
        m_watches.push_back(text.subscribe([this, downText, upText, lost, back, down = false](const Caption& c) mutable {
            if (c.text == downText && !down) {
                down = true;
                seen(lost);
            } else if (c.text == upText && down) {
                down = false;
                seen(back);
            }
        }));
    }
    void seen(const char* message) { m_lines.push_back(ExpectedLine{message, m_scheduler.now(), m_scheduler.now()}); }

    const ManualScheduler& m_scheduler;
    std::vector<ExpectedLine> m_lines;
    std::size_t m_matched = 0;
    std::vector<Subscription> m_watches;
};

// The journal view's size sampled right after every housekeeping tick, when the view has just
// been trimmed. Lines that other timers of the same 10 ms step add after the tick (a line that
// comes back, say) are not the trimming's and are not counted.
class TrimmedViewProbe {
public:
    TrimmedViewProbe(const JournalView& view, ManualScheduler& scheduler)
        : m_added(view.added.subscribe([this, &scheduler](std::uint64_t) {
              if (scheduler.now() != m_lastAddAt) {
                  m_lastAddAt = scheduler.now();
                  m_addedInStep = 0;
              }
              ++m_addedInStep;
          })),
          m_probe(scheduler.add("endurance probe", 100, true, [this, &view, &scheduler] {
              const std::size_t sameStep = m_lastAddAt == scheduler.now() ? m_addedInStep : 0;
              const std::size_t size = view.lines().size();
              m_most = std::max(m_most, size > sameStep ? size - sameStep : 0);
          }))
    {}
    std::size_t most() const { return m_most; }

private:
    std::int64_t m_lastAddAt = -1;
    std::size_t m_addedInStep = 0;
    std::size_t m_most = 0;
    Subscription m_added;
    TimerHandle m_probe;
};

struct PassInFlight {
    Source source = Source::DK;
    std::vector<int> contacts;
    std::int64_t closedAt = 0;
    std::int64_t startedAt = -1;
    std::size_t firstLine = 0;
};

struct JournalLine {
    std::string message;
    std::int64_t atMs; // virtual time of its stamp, to the second
};

// Parses "[dd.MM.yyyy/H:mm:ss] [message]".
std::optional<JournalLine> parseLine(const std::string& line)
{
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0, used = 0;
    if (std::sscanf(line.c_str(), "[%2d.%2d.%4d/%2d:%2d:%2d] [%n", &d, &mo, &y, &h, &mi, &s, &used) != 6 || used == 0 ||
        line.size() < static_cast<std::size_t>(used) + 1 || line.back() != ']')
        return std::nullopt;
    const LocalDateTime t{y, mo, d, h, mi, s, 0};
    return JournalLine{line.substr(static_cast<std::size_t>(used), line.size() - static_cast<std::size_t>(used) - 1),
                       calendar::wallMilliseconds(t) - calendar::wallMilliseconds(kStart)};
}

// Lines of a journal file: Windows-1251, each ended by CR LF.
std::vector<JournalLine> readJournal(const fs::path& path, std::string& problem)
{
    const std::string bytes = readAll(path);
    std::vector<JournalLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            problem = path.filename().string() + ": last line without CR LF";
            return lines;
        }
        const std::string raw = bytes.substr(at, end - at);
        if (raw.find_first_of("\r\n") != std::string::npos) {
            problem = path.filename().string() + ": stray line break in \"" + fromCp1251(raw) + "\"";
            return lines;
        }
        const auto line = parseLine(fromCp1251(raw));
        if (!line) {
            problem = path.filename().string() + ": malformed line \"" + fromCp1251(raw) + "\"";
            return lines;
        }
        lines.push_back(*line);
        at = end + 2;
    }
    return lines;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string fileNameAt(std::int64_t ms)
{
    const LocalDateTime t = calendar::addMilliseconds(kStart, ms);
    char text[96];
    std::snprintf(text, sizeof text, "журнал от %02d-%02d-%04d создан в %d-%02d-%02d.log", t.day, t.month, t.year,
                  t.hour, t.minute, t.second);
    return text;
}

class EnduranceRig {
public:
    EnduranceRig()
    {
        // The controller's clock runs a little slow against the station's, so the two
        // drift through every phase of each other during the day.
        model.setFramePeriodUs(500'350);
        driver.setModbusPeer(&modbusDevice);
        dialogs.settingsPath = (folder.path() / "Config.ini").string();
        for (std::size_t i = 0; i < kMessages.size(); ++i)
            audio.lengthsMs[messagePath(i)] = kMessages[i];
        tap.attach(station.link());
        driver.setDevicesChangedCallback([this] { station.devicesChanged(); });
    }
    EnduranceRig(const EnduranceRig&) = delete;
    EnduranceRig& operator=(const EnduranceRig&) = delete;

    std::string messagePath(std::size_t i) const
    {
        return (folder.path() / ("alert" + std::to_string(i + 1) + ".mp3")).string();
    }
    bool fileExists(const std::string& path) const
    {
        return audio.lengthsMs.count(path) != 0 || fs::is_regular_file(path);
    }

    // Message lengths in virtual time.
    static constexpr std::array<std::int64_t, 3> kMessages{2500, 4000, 1500};

    StationFolder folder;
    ManualScheduler scheduler;
    VirtualClock clock{scheduler};
    OperatorDialogs dialogs;
    KeysNeverDown keys;
    CountingHelp help;
    ControllerModel model{20241120};
    SimAdapterDriver driver{model, [this] { return scheduler.now(); }};
    ModbusDeviceModel modbusDevice;
    LineTap tap{driver, model};
    NullSerialPorts ports;
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    NoMessageFiles messageFiles;
    StationTimeJournalFiles journalFiles{clock};
    // The station as the program builds it.
    StationAssembly assembly{StationBackends{scheduler, clock, dialogs, keys, tap, ports, help, audio, messageFiles,
                                             journalFiles, RegionalFormats::russian(),
                                             [](std::function<void()>) { return std::make_unique<CountingRearm>(); },
                                             [this](const std::string& p) { return fileExists(p); }, [](int) {}, [] {},
                                             folder.path().string(), "1.0.0.12", ","}};
    Station& station = assembly.station();
    MessagePlayer& player = assembly.player();
    EventJournal& journal = assembly.journal();
    StationSettings& settings = assembly.settings();
};

// The operator's setup of both runs: every message in the playlist, the tables of all
// three sources as TableDesign lays them out.
void loadPlaylistAndTables(EnduranceRig& rig, Station& station)
{
    for (std::size_t i = 0; i < EnduranceRig::kMessages.size(); ++i)
        rig.player.appendPlaylistEntry(rig.messagePath(i));
    rig.player.selectFirstEntry();
    auto& tables = station.views().scenarios.tables;
    for (Source source : kSources) {
        auto& table = tables.table(source);
        for (int g = 1; g <= table.groups(); ++g) {
            auto& group = table.group(g);
            group.enabled.set(TableDesign::enabled(source, g));
            for (int s = 1; s <= kStepsPerGroup; ++s) {
                const auto message = TableDesign::step(source, g, s);
                auto& step = group.step(s);
                step.armed.set(message.has_value());
                step.message.set(message.value_or(-1));
                step.repeatIndex.set(TableDesign::repeatIndex(source, g));
                step.alertGroups[static_cast<std::size_t>((g - 1) % kAlertGroupsPerStep)].set(true);
            }
        }
    }
}

TEST(StationEndurance, DayOfPassesUnplugsNoiseSilenceRecreationAndSaves)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const int hours = enduranceHours();
    const std::int64_t span = hours * 60 * kMinute;
    const int cycles = hours * 6;

    EnduranceRig rig;
    ManualScheduler& scheduler = rig.scheduler;
    Station& station = rig.station;
    const ScenarioEngine& engine = StationProbe{station}.scenarioEngine();
    // The operator's buttons of the run: "Запустить сценарий", pause, the paging console.
    ScenarioOperations& run = station.views().scenarios.operations;

    // Silence reports of the controller line: each is the one reason fresh status may wait
    // to be drawn when a frame arrives.
    int silences = 0;
    const Subscription silenceWatch = station.link().view().silenceText.subscribe(
        [&silences](const Caption& c) { silences += c.text.empty() ? 0 : 1; });
    const StripFaults faults(station.link().view(), scheduler);
    ASSERT_TRUE(station.create());
    station.activate(1280);
    TrimmedViewProbe trimmed(rig.journal.view(), scheduler);
    std::size_t maxView = 0;

    // The operator's setup: playlist, tables, re-creation time, the paging console, the run.
    loadPlaylistAndTables(rig, station);
    const std::int64_t recreationAt = span * 56 / 100 / kMinute * kMinute;
    const LocalDateTime recreation = calendar::addMilliseconds(kStart, recreationAt);
    char hourText[4], minuteText[4];
    std::snprintf(hourText, sizeof hourText, "%02d", recreation.hour);
    std::snprintf(minuteText, sizeof minuteText, "%02d", recreation.minute);
    JournalFrameControls& journalFrame = station.views().journalControls;
    journalFrame.setHourText(hourText);
    journalFrame.setMinuteText(minuteText);
    journalFrame.enterPressed();
    journalFrame.enterReleased();
    run.selectSource(1);

    std::vector<ExpectedLine> expected;
    // The timetable of the day.
    std::multimap<std::int64_t, std::function<void()>> actions;
    std::vector<std::string> failures;
    std::optional<PassInFlight> pass;
    std::map<Source, int> passes;
    int unplugs = 0;
    int expectedPlays = 0;
    int plays = 0;
    const auto countPlays = [](const std::vector<std::string>& log) {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("create ", 0) == 0; }));
    };
    int savesStarted = 0;
    int savesDone = 0;
    bool saving = false;
    std::int64_t saveStartedAt = 0;

    const auto closeInputs = [&](Source source, std::vector<int> contacts) {
        if (pass) {
            failures.push_back("a pass was still running when the next input closed at " +
                               std::to_string(scheduler.now()));
            return;
        }
        for (int c : contacts) {
            if (source == Source::DK)
                rig.model.setDkContact(1, c, true);
            else if (source == Source::KC)
                rig.model.setContactGroup(c, true);
            else
                rig.modbusDevice.setCoil(c, true);
        }
        std::sort(contacts.begin(), contacts.end());
        pass = PassInFlight{source, std::move(contacts), scheduler.now()};
    };
    const auto openInputs = [&](const PassInFlight& p) {
        for (int c : p.contacts) {
            if (p.source == Source::DK)
                rig.model.setDkContact(1, c, false);
            else if (p.source == Source::KC)
                rig.model.setContactGroup(c, false);
            else
                rig.modbusDevice.setCoil(c, false);
        }
    };
    const auto runLine = [&](const char* message) {
        expected.push_back(ExpectedLine{message, scheduler.now(), scheduler.now()});
    };

    actions.emplace(5 * kSecond, [&] {
        run.startStopPressed();
        runLine(kRunStarted);
    });
    for (int k = 0; k < cycles; ++k) {
        const std::int64_t t = kFirstCycleAt + k * kCycle;
        // Pulled out at a different point of the controller's frame each time.
        actions.emplace(t + (k * 73) % 500, [&] {
            rig.driver.unplug();
            ++unplugs;
        });
        actions.emplace(t + 6 * kSecond, [&] { rig.driver.plug(); });
        std::vector<int> dk{1 + k % 8};
        if (k % 3 == 0)
            dk.push_back(1 + (k + 3) % 8);
        actions.emplace(t + 60 * kSecond, [&, dk] { closeInputs(Source::DK, dk); });
        std::vector<int> kc{1 + (5 * k) % 16};
        if (k % 4 == 1)
            kc.push_back(1 + (5 * k + 7) % 16);
        actions.emplace(t + 180 * kSecond, [&, kc] { closeInputs(Source::KC, kc); });
        std::vector<int> mb{1 + (3 * k) % 8};
        if (k % 5 == 2)
            mb.push_back(1 + (3 * k + 4) % 8);
        actions.emplace(t + 300 * kSecond, [&, mb] { closeInputs(Source::MB, mb); });
        // Noise on the controller line for 40 s; every other time a console input closes in it.
        actions.emplace(t + 400 * kSecond, [&] { rig.model.setGarbage(true); });
        if (k % 2 == 1)
            actions.emplace(t + 415 * kSecond, [&, k] { closeInputs(Source::DK, {1 + (k + 5) % 8}); });
        actions.emplace(t + 440 * kSecond, [&] { rig.model.setGarbage(false); });
        // The ModBus device falls silent for 20 s; now and then a relay closes meanwhile.
        actions.emplace(t + 480 * kSecond, [&] { rig.modbusDevice.setSilent(true); });
        if (k % 6 == 3)
            actions.emplace(t + 490 * kSecond, [&, k] { closeInputs(Source::MB, {1 + (k + 1) % 8}); });
        actions.emplace(t + 500 * kSecond, [&] { rig.modbusDevice.setSilent(false); });
        // The operator saves the settings every hour and pauses the run now and then.
        if (k % 6 == 0) {
            actions.emplace(t + 90 * kSecond, [&] {
                if (saving || rig.settings.job().busy()) {
                    failures.push_back("the previous hour's save still runs at " + std::to_string(scheduler.now()));
                    return;
                }
                saveStartedAt = scheduler.now();
                rig.settings.tab().savePressed();
                rig.settings.tab().fileButtonReleased();
                saving = rig.settings.job().busy();
                savesStarted += saving ? 1 : 0;
            });
        }
        if (k % 36 == 20) {
            actions.emplace(t + 540 * kSecond, [&] {
                run.pausePressed();
                runLine(kRunPaused);
            });
            actions.emplace(t + 550 * kSecond, [&] {
                run.pausePressed();
                runLine(kRunResumed);
            });
        }
    }
    const std::int64_t endAt = kFirstCycleAt + span + kMinute;

    // The day.
    while (scheduler.now() < endAt && failures.size() < 5) {
        while (!actions.empty() && actions.begin()->first <= scheduler.now()) {
            auto action = std::move(actions.begin()->second);
            actions.erase(actions.begin());
            action();
        }
        scheduler.advance(kStep);
        rig.audio.poll();
        rig.audio.deliverEnds();
        if (scheduler.now() % kMinute == 0) {
            // The fake back end keeps every stream it ever made; the player never touches a
            // freed one again, so forgetting them changes nothing but the fake's own cost.
            std::erase_if(rig.audio.streams, [](const auto& entry) { return entry.second.freed; });
            plays += countPlays(rig.audio.log);
            rig.audio.log.clear();
        }
        maxView = std::max(maxView, rig.journal.view().lines().size());
        if (saving && !rig.settings.job().busy()) {
            // The save has replaced Config.ini with the station's settings as they are now.
            saving = false;
            const IniDocument saved = IniDocument::parse(readAll(rig.folder.path() / "Config.ini"));
            const auto is = [&saved](const char* section, const char* key, const std::string& value) {
                return saved.value(section, key) == std::optional<std::string>(value);
            };
            bool writtenNow = false;
            for (std::int64_t at = saveStartedAt / kSecond; at <= scheduler.now() / kSecond; ++at) {
                const LocalDateTime t = calendar::addMilliseconds(kStart, at * kSecond);
                writtenNow =
                    writtenNow || is("Time", "Write time",
                                     std::to_string(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second));
            }
            if (writtenNow && is("TimeReCreateLogs", "SetTimeReCreateLogs_ch", hourText) &&
                is("TimeReCreateLogs", "SetTimeReCreateLogs_min", minuteText) &&
                is("ScriptSourceOpov", "ScriptSourceOpov", "1") && is("ScriptInGroup", "ScriptInGroup5", "1") &&
                is("ScriptInGroup", "ScriptInGroup6", "0") && is("ScriptInGroup", "ScriptInGroup11_KC", "0"))
                ++savesDone;
            else
                failures.push_back("Config.ini does not hold the settings after the save ending at " +
                                   std::to_string(scheduler.now()));
        }
        if (!pass)
            continue;
        const bool inProgress = engine.passInProgress(pass->source);
        if (pass->startedAt < 0 && inProgress) {
            // The pass has taken the inputs as they are now: release them, and expect its
            // lines in the order the cursor visits the lit groups.
            pass->startedAt = scheduler.now();
            openInputs(*pass);
            pass->firstLine = expected.size();
            for (int g : pass->contacts) {
                if (!TableDesign::enabled(pass->source, g))
                    continue;
                for (int s = 1; s <= kStepsPerGroup; ++s) {
                    expected.push_back(ExpectedLine{sourceText(pass->source, g), pass->startedAt - kStep, -1});
                    const auto message = TableDesign::step(pass->source, g, s);
                    if (message)
                        expected.push_back(ExpectedLine{stepText(pass->source, g, s), pass->startedAt - kStep, -1});
                    if (message && *message >= 0)
                        expectedPlays += TableDesign::repeatIndex(pass->source, g) + 1;
                }
            }
        } else if (pass->startedAt >= 0 && !inProgress) {
            for (std::size_t i = pass->firstLine; i < expected.size(); ++i)
                expected[i].toMs = scheduler.now();
            ++passes[pass->source];
            pass.reset();
        } else if (pass->startedAt < 0 && scheduler.now() - pass->closedAt > 30 * kSecond) {
            failures.push_back("no pass started within 30 s of the inputs closing at " +
                               std::to_string(pass->closedAt));
            openInputs(*pass);
            pass.reset();
        } else if (pass->startedAt >= 0 && scheduler.now() - pass->startedAt > 3 * kMinute) {
            failures.push_back("the pass started at " + std::to_string(pass->startedAt) + " did not end");
            pass.reset();
        }
    }
    // The figures of the run, before anything is judged.
    const FrameLedger::Counts& frames = rig.tap.ledger().counts();
    const std::uint64_t accepted = station.link().receiver().acceptedFrames();
    plays += countPlays(rig.audio.log);
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart);
    std::printf("figure: station time %d h, %d unplug cycles, %d silence reports\n", hours, unplugs, silences);
    std::printf("figure: status frames sent %u, arrived whole %llu, accepted %llu (noisy but passing %llu)\n",
                rig.model.statusFramesSent(), static_cast<unsigned long long>(frames.arrivedWhole),
                static_cast<unsigned long long>(accepted), static_cast<unsigned long long>(frames.owedNoisy));
    std::printf("figure: frames not owed: cut by unplugging %llu, during an awaited acknowledgement %llu, "
                "off a line boundary %llu, unchecked while status waited to be drawn %llu\n",
                static_cast<unsigned long long>(frames.cut), static_cast<unsigned long long>(frames.duringAck),
                static_cast<unsigned long long>(frames.offBoundary), static_cast<unsigned long long>(frames.throttled));
    std::printf("figure: passes DK %d, KC %d, MB %d; messages played %d\n", passes[Source::DK], passes[Source::KC],
                passes[Source::MB], plays);
    std::printf("figure: receive buffer at most %zu bytes between %llu polls\n", rig.tap.maxPendingBytes(),
                static_cast<unsigned long long>(rig.tap.polls()));
    std::printf("figure: settings saves %d\n", savesDone);
    std::printf("figure: wall time %.1f s\n", static_cast<double>(wall.count()) / 1000.0);
    std::printf("figure: peak resident memory %ld kB\n", peakResidentKb());

    for (const auto& f : failures)
        ADD_FAILURE() << f;
    ASSERT_TRUE(failures.empty());

    // Nothing is left stuck: no pass in progress, Busy_mp3 clear, the run still going.
    EXPECT_TRUE(engine.running());
    for (Source source : kSources)
        EXPECT_FALSE(engine.passInProgress(source)) << static_cast<int>(source);
    EXPECT_FALSE(rig.player.busy());
    EXPECT_EQ(engine.activeSource(), 0);
    // Every armed step's message was played as often as its step says.
    EXPECT_EQ(plays, expectedPlays);

    // Every status frame that arrived whole and was owed to the link was accepted, and no
    // other.
    EXPECT_EQ(rig.tap.ledger().inconsistency(), "");
    EXPECT_EQ(accepted, frames.owed);
    // A day of frames at two a second, most of them taken; a frame goes unchecked only
    // after the line was reported silent.
    EXPECT_GT(frames.owed, static_cast<std::uint64_t>(span / 500) * 3 / 4);
    EXPECT_LE(frames.throttled, static_cast<std::uint64_t>(silences));

    // The receive buffer never held more than one incomplete frame between polls; the
    // journal view kept the latest lines only.
    EXPECT_LT(rig.tap.maxPendingBytes(), kStatusFrameSize);
    EXPECT_LE(trimmed.most(), static_cast<std::size_t>(EventJournal::kViewLines));

    // The operator saved every hour into Config.ini, and each save ended.
    EXPECT_EQ(savesStarted, hours);
    EXPECT_EQ(savesDone, hours);

    // The run ends; the station ends in order.
    run.startStopPressed();
    runLine(kRunStopped);
    station.endInOrder();

    // The journal: the file of the start up to the re-creation, then the file it started.
    const fs::path logs = rig.folder.path() / "Logs Recording";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(logs))
        names.insert(entry.path().filename().string());
    const std::string first = fileNameAt(0);
    const std::string second = fileNameAt(recreationAt);
    ASSERT_EQ(names, (std::set<std::string>{first, second}));
    std::string problem;
    const auto before = readJournal(logs / first, problem);
    const auto after = readJournal(logs / second, problem);
    ASSERT_EQ(problem, "");
    for (const auto& line : before)
        EXPECT_LE(line.atMs, recreationAt) << line.message;
    for (const auto& line : after)
        EXPECT_GE(line.atMs, recreationAt) << line.message;
    EXPECT_FALSE(before.empty());
    EXPECT_FALSE(after.empty());
    std::vector<JournalLine> all = before;
    all.insert(all.end(), after.begin(), after.end());
    // The faults' lines interleave with the passes' at whatever moment the line failed; each
    // kind is held against its own record, in order.
    std::vector<JournalLine> lines;
    std::vector<JournalLine> faultLines;
    for (const auto& line : all)
        (StripFaults::isFaultLine(line.message) ? faultLines : lines).push_back(line);
    std::printf("figure: journal lines %zu (%zu before the re-creation, %zu after; %zu of faults); view at most %zu "
                "after trimming, %zu between ticks\n",
                all.size(), before.size(), after.size(), faultLines.size(), trimmed.most(), maxView);
    ASSERT_EQ(faultLines.size(), faults.lines().size());
    for (std::size_t i = 0; i < faultLines.size(); ++i) {
        ASSERT_EQ(faultLines[i].message, faults.lines()[i].message) << "fault line " << i;
        EXPECT_GE(faultLines[i].atMs, faults.lines()[i].fromMs / kSecond * kSecond) << "fault line " << i;
        EXPECT_LE(faultLines[i].atMs, faults.lines()[i].toMs) << "fault line " << i;
    }
    // Every unplug took the controller line down and brought it back.
    EXPECT_EQ(std::count_if(faultLines.begin(), faultLines.end(),
                            [](const JournalLine& l) { return l.message == journal_messages::kControllerLinkLost; }),
              static_cast<std::ptrdiff_t>(unplugs));
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].message, expected[i].message) << "line " << i;
        // The stamp is the second the line was written in.
        EXPECT_GE(lines[i].atMs, expected[i].fromMs / kSecond * kSecond) << "line " << i << ": " << lines[i].message;
        EXPECT_LE(lines[i].atMs, expected[i].toMs) << "line " << i << ": " << lines[i].message;
        if (i > 0) {
            EXPECT_GE(lines[i].atMs, lines[i - 1].atMs) << "line " << i;
        }
    }

    // Only the start without a settings file had something to tell the operator.
    EXPECT_EQ(rig.dialogs.texts("inform"), std::vector<std::string>{kNoConfigMessage});
    EXPECT_TRUE(rig.dialogs.texts("wait").empty());
}

// Thirty days unattended. Each day at the same times: one pass from each source, the
// operator's settings save (whose file dialog hands activation back to the main window, so
// the retention clean-up runs then), the journal's re-creation twenty minutes later; the
// adapters pulled out and plugged back every hour.
TEST(StationEndurance, MonthOfDailyRecreationRetentionSavesPassesAndReplugs)
{
    const auto wallStart = std::chrono::steady_clock::now();
    constexpr int kDays = 30;
    constexpr int kRetentionDays = 7;
    constexpr std::int64_t kHour = 60 * kMinute;
    const int hoursPerDay = monthHoursPerDay();
    // Times of day, from the day's 08:00.
    constexpr std::int64_t kPassAt[3] = {20 * kMinute, kHour + 20 * kMinute, 2 * kHour + 20 * kMinute};
    constexpr std::int64_t kSaveAt = 3 * kHour + 20 * kMinute;
    constexpr std::int64_t kRecreationAt = 3 * kHour + 40 * kMinute; // 11:40

    EnduranceRig rig;
    ManualScheduler& scheduler = rig.scheduler;
    Station& station = rig.station;
    StationTimeJournalFiles& files = rig.journalFiles;
    const ScenarioEngine& engine = StationProbe{station}.scenarioEngine();
    ScenarioOperations& run = station.views().scenarios.operations;
    const auto wallNow = [&rig] { return rig.clock.sinceStartMs(); };

    StripFaults faults(station.link().view(), scheduler);
    ASSERT_TRUE(station.create());
    station.activate(1280);
    TrimmedViewProbe trimmed(rig.journal.view(), scheduler);

    loadPlaylistAndTables(rig, station);
    JournalFrameControls& journalFrame = station.views().journalControls;
    journalFrame.setRetentionDays(kRetentionDays);
    journalFrame.setHourText("11");
    journalFrame.setMinuteText("40");
    journalFrame.enterPressed();
    journalFrame.enterReleased();
    run.selectSource(1);
    run.startStopPressed();

    const fs::path logs = rig.folder.path() / "Logs Recording";
    const auto journalNames = [&logs] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs))
            names.insert(entry.path().filename().string());
        return names;
    };
    std::vector<std::string> failures;
    const auto fail = [&](const std::string& what) {
        failures.push_back("day " + std::to_string(wallNow() / calendar::kDayMs + 1) + ", " +
                           std::to_string(wallNow() % calendar::kDayMs / kSecond) + " s after 08:00: " + what);
    };
    // Every file of the folder holds exactly what was written into it; returns its lines.
    const auto checkFiles = [&] {
        std::size_t lines = 0;
        for (const std::string& name : journalNames()) {
            const std::string path = (logs / name).string();
            const auto written = files.written.find(path);
            if (written == files.written.end()) {
                fail(name + " is in the folder but was never written");
                continue;
            }
            if (readAll(path) != written->second)
                fail(name + " does not hold what was written into it");
            lines += static_cast<std::size_t>(std::count(written->second.begin(), written->second.end(), '\n'));
        }
        return lines;
    };
    // The lines written since the last call, as messages; the faults' lines are set aside, to
    // be held against what the strip showed.
    std::vector<std::string> faultMismatches;
    int controllerLosses = 0;
    const auto takeLines = [&] {
        std::vector<std::string> messages;
        for (const std::string& raw : files.recentLines) {
            const auto line = parseLine(fromCp1251(raw));
            if (line && StripFaults::isFaultLine(line->message)) {
                if (std::string mismatch = faults.matchNext(line->message);
                    !mismatch.empty() && faultMismatches.size() < 5)
                    faultMismatches.push_back(std::move(mismatch));
                controllerLosses += line->message == journal_messages::kControllerLinkLost ? 1 : 0;
            } else
                messages.push_back(line ? line->message : "<malformed> " + fromCp1251(raw));
        }
        files.recentLines.clear();
        return messages;
    };
    {
        const auto first = takeLines();
        if (first != std::vector<std::string>{kRunStarted})
            fail("the run's start did not write its one line");
    }

    std::optional<PassInFlight> pass;
    std::vector<std::string> passLines;
    std::map<Source, int> passes;
    int unplugs = 0;
    int savesStarted = 0;
    int savesDone = 0;
    bool saving = false;
    std::int64_t saveStartedAt = 0;
    // The last save's keys and values, without its write stamp.
    std::optional<std::map<std::string, std::string>> previousSave;
    std::size_t maxJournals = 0;
    std::size_t linesMatched = 1;
    std::size_t linesInKeptFiles = 0;
    int recreations = 0;
    long rssDay1 = -1;
    long rssDay2 = -1;
    long rssLast = -1;

    const auto closeInputs = [&](Source source, std::vector<int> contacts) {
        if (pass) {
            fail("a pass was still running when the next input closed");
            return;
        }
        for (int c : contacts) {
            if (source == Source::DK)
                rig.model.setDkContact(1, c, true);
            else if (source == Source::KC)
                rig.model.setContactGroup(c, true);
            else
                rig.modbusDevice.setCoil(c, true);
        }
        std::sort(contacts.begin(), contacts.end());
        pass = PassInFlight{source, std::move(contacts), scheduler.now()};
    };
    const auto openInputs = [&](const PassInFlight& p) {
        for (int c : p.contacts) {
            if (p.source == Source::DK)
                rig.model.setDkContact(1, c, false);
            else if (p.source == Source::KC)
                rig.model.setContactGroup(c, false);
            else
                rig.modbusDevice.setCoil(c, false);
        }
    };
    // The names of the journal files the retention must have kept after a clean-up at
    // `at`: the open file, and every file last written within the retention days before.
    const auto keptAfterCleanUp = [&](std::int64_t at) {
        std::set<std::string> kept;
        for (const auto& [path, written] : files.lastWriteMs)
            if (path == rig.journal.currentPath() || written >= at - kRetentionDays * calendar::kDayMs)
                kept.insert(fs::path(path).filename().string());
        return kept;
    };

    for (int day = 0; day < kDays && failures.size() < 5; ++day) {
        const std::int64_t dayStart = day * calendar::kDayMs;
        std::multimap<std::int64_t, std::function<void()>> actions;
        for (int h = 0; h < hoursPerDay; ++h) {
            const std::int64_t t = dayStart + h * kHour + 10 * kSecond + ((day * 24 + h) * 73) % 500;
            actions.emplace(t, [&] {
                rig.driver.unplug();
                ++unplugs;
            });
            actions.emplace(t + 6 * kSecond, [&] { rig.driver.plug(); });
        }
        actions.emplace(dayStart + kPassAt[0], [&, day] {
            std::vector<int> dk{1 + day % 8};
            if (day % 3 == 0)
                dk.push_back(1 + (day + 3) % 8);
            closeInputs(Source::DK, dk);
        });
        actions.emplace(dayStart + kPassAt[1], [&, day] {
            std::vector<int> kc{1 + (5 * day) % 16};
            if (day % 4 == 1)
                kc.push_back(1 + (5 * day + 7) % 16);
            closeInputs(Source::KC, kc);
        });
        actions.emplace(dayStart + kPassAt[2], [&, day] {
            std::vector<int> mb{1 + (3 * day) % 8};
            if (day % 5 == 2)
                mb.push_back(1 + (3 * day + 4) % 8);
            closeInputs(Source::MB, mb);
        });
        actions.emplace(dayStart + kSaveAt, [&] {
            if (saving || rig.settings.job().busy()) {
                fail("the previous day's save still runs");
                return;
            }
            saveStartedAt = wallNow();
            rig.settings.tab().savePressed();
            rig.settings.tab().fileButtonReleased();
            saving = rig.settings.job().busy();
            savesStarted += saving ? 1 : 0;
            // The file dialog closes and hands activation back to the main window.
            station.activate(1280);
        });
        const std::int64_t dayEnd = dayStart + hoursPerDay * kHour;

        while (wallNow() < dayEnd && failures.size() < 5) {
            while (!actions.empty() && actions.begin()->first <= wallNow()) {
                auto action = std::move(actions.begin()->second);
                actions.erase(actions.begin());
                action();
            }
            const std::string openBefore = rig.journal.currentPath();
            scheduler.advance(kStep);
            rig.audio.poll();
            rig.audio.deliverEnds();
            if (rig.journal.currentPath() != openBefore) {
                // The daily re-creation, at the operator's time to the second.
                ++recreations;
                const LocalDateTime now = rig.clock.now();
                if (now.hour != 11 || now.minute != 40 || now.second != 0)
                    fail("the journal was re-created at " + std::to_string(now.hour) + ":" +
                         std::to_string(now.minute) + ":" + std::to_string(now.second));
                if (rig.journal.currentPath() != (logs / fileNameAt(wallNow())).string())
                    fail("the new journal is " + rig.journal.currentPath());
            }
            if (scheduler.now() % kMinute == 0) {
                std::erase_if(rig.audio.streams, [](const auto& entry) { return entry.second.freed; });
                rig.audio.log.clear();
                const std::size_t journals = journalNames().size();
                maxJournals = std::max(maxJournals, journals);
                if (journals > static_cast<std::size_t>(kRetentionDays) + 1)
                    fail(std::to_string(journals) + " journal files in the folder");
            }
            if (saving && !rig.settings.job().busy()) {
                saving = false;
                // The save has replaced Config.ini with the station's settings as they are
                // now, the same every day but for the moment it was written.
                IniDocument saved = IniDocument::parse(readAll(rig.folder.path() / "Config.ini"));
                const auto is = [&saved](const char* section, const char* key, const std::string& value) {
                    return saved.value(section, key) == std::optional<std::string>(value);
                };
                bool writtenNow = false;
                for (std::int64_t at = saveStartedAt / kSecond; at <= wallNow() / kSecond; ++at) {
                    const LocalDateTime t = calendar::addMilliseconds(kStart, at * kSecond);
                    writtenNow = writtenNow ||
                                 (is("Time", "Write time",
                                     std::to_string(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second)) &&
                                  is("Date", "Write date",
                                     twoDigits(t.day) + "." + twoDigits(t.month) + "." + std::to_string(t.year)));
                }
                // The caption is the title of the message played last.
                const std::string caption = saved.value("Form info", "Form caption", "");
                bool captionPlayed = false;
                for (std::size_t i = 0; i < EnduranceRig::kMessages.size(); ++i)
                    captionPlayed = captionPlayed || caption == rig.messagePath(i);
                if (!captionPlayed)
                    fail("Config.ini's caption \"" + caption + "\" is no message of the playlist");
                saved.write("Form info", "Form caption", "");
                saved.write("Time", "Write time", "");
                saved.write("Date", "Write date", "");
                // Every key's value; the first save, which made the file, orders the sections
                // its own way.
                std::map<std::string, std::string> unstamped;
                for (const std::string& section : saved.sectionNames())
                    for (const std::string& key : saved.keyNames(section))
                        unstamped[section + "\n" + key] = saved.value(section, key, "");
                if (!writtenNow || !is("TimeDelLogs", "SetTimeDelLogs", std::to_string(kRetentionDays)) ||
                    !is("TimeReCreateLogs", "SetTimeReCreateLogs_ch", "11") ||
                    !is("TimeReCreateLogs", "SetTimeReCreateLogs_min", "40") ||
                    !is("ScriptSourceOpov", "ScriptSourceOpov", "1") || !is("ScriptInGroup", "ScriptInGroup5", "1") ||
                    !is("ScriptInGroup", "ScriptInGroup6", "0") || !is("ScriptInGroup", "ScriptInGroup11_KC", "0"))
                    fail("Config.ini does not hold the settings after the save");
                else if (previousSave && *previousSave != unstamped)
                    fail("Config.ini differs from the previous day's save");
                else
                    ++savesDone;
                previousSave = unstamped;
                // The activation's clean-up has run: the folder holds what the retention
                // keeps, each file with every byte written into it.
                const std::set<std::string> names = journalNames();
                if (names != keptAfterCleanUp(saveStartedAt))
                    fail("the journal files after the clean-up are not those of the last " +
                         std::to_string(kRetentionDays) + " days");
                linesInKeptFiles = checkFiles();
            }
            if (!pass) {
                if (const auto lines = takeLines(); !lines.empty())
                    fail("a journal line without a pass: " + lines.front());
                continue;
            }
            const bool inProgress = engine.passInProgress(pass->source);
            if (pass->startedAt < 0 && inProgress) {
                pass->startedAt = scheduler.now();
                openInputs(*pass);
                passLines.clear();
                for (int g : pass->contacts) {
                    if (!TableDesign::enabled(pass->source, g))
                        continue;
                    for (int s = 1; s <= kStepsPerGroup; ++s) {
                        passLines.push_back(sourceText(pass->source, g));
                        if (TableDesign::step(pass->source, g, s))
                            passLines.push_back(stepText(pass->source, g, s));
                    }
                }
            } else if (pass->startedAt >= 0 && !inProgress) {
                const auto lines = takeLines();
                if (lines != passLines)
                    fail("the pass wrote " + std::to_string(lines.size()) + " lines other than its " +
                         std::to_string(passLines.size()));
                linesMatched += lines.size();
                ++passes[pass->source];
                pass.reset();
            } else if (pass->startedAt < 0 && scheduler.now() - pass->closedAt > 30 * kSecond) {
                fail("no pass started within 30 s of the inputs closing");
                openInputs(*pass);
                pass.reset();
            } else if (pass->startedAt >= 0 && scheduler.now() - pass->startedAt > 3 * kMinute) {
                fail("the pass did not end");
                pass.reset();
            }
        }
        // The day's run is over; the rest of it passes without the station.
        if (day == 0)
            rssDay1 = residentKb();
        if (day == 1)
            rssDay2 = residentKb();
        rssLast = residentKb();
        rig.clock.skippedMs += (day + 1) * calendar::kDayMs - wallNow();
    }
    const std::set<std::string> left = journalNames();
    linesInKeptFiles = checkFiles();
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallStart);
    std::printf("figure: month of %d days, %d station hours each, %d unplug cycles, %d re-creations\n", kDays,
                hoursPerDay, unplugs, recreations);
    std::printf("figure: passes DK %d, KC %d, MB %d; settings saves %d\n", passes[Source::DK], passes[Source::KC],
                passes[Source::MB], savesDone);
    std::printf("figure: journals left %zu (at most %zu at once, %d deleted); journal lines matched to their "
                "passes %zu; lines in the kept files checked against what was written %zu\n",
                left.size(), maxJournals, files.removed, linesMatched, linesInKeptFiles);
    std::printf("figure: resident memory end of day 1 %ld kB, day 2 %ld kB, day %d %ld kB (%+.1f %% against day 2)\n",
                rssDay1, rssDay2, kDays, rssLast, 100.0 * static_cast<double>(rssLast - rssDay2) / rssDay2);
    std::printf("figure: journal view at most %zu lines after trimming\n", trimmed.most());
    std::printf("figure: wall time %.1f s\n", static_cast<double>(wall.count()) / 1000.0);

    for (const auto& f : failures)
        ADD_FAILURE() << f;
    ASSERT_TRUE(failures.empty());

    EXPECT_TRUE(engine.running());
    for (Source source : kSources) {
        EXPECT_FALSE(engine.passInProgress(source)) << static_cast<int>(source);
        EXPECT_EQ(passes[source], kDays) << static_cast<int>(source);
    }
    EXPECT_EQ(unplugs, kDays * hoursPerDay);
    // Every fault the strip showed is in the journal once, in order, and every unplug is one.
    takeLines();
    EXPECT_EQ(faultMismatches, std::vector<std::string>{});
    EXPECT_EQ(faults.unmatched(), 0u);
    EXPECT_EQ(controllerLosses, unplugs);
    EXPECT_EQ(recreations, kDays);
    EXPECT_EQ(savesStarted, kDays);
    EXPECT_EQ(savesDone, kDays);
    // The start's file and the first days' are gone; the last re-created files are left.
    std::set<std::string> lastDays;
    for (int day = kDays - kRetentionDays - 1; day < kDays; ++day)
        lastDays.insert(fileNameAt(day * calendar::kDayMs + kRecreationAt));
    EXPECT_EQ(left, lastDays);
    EXPECT_EQ(files.removed, kDays + 1 - static_cast<int>(lastDays.size()));
    EXPECT_GT(linesInKeptFiles, 0u);
    EXPECT_LE(trimmed.most(), static_cast<std::size_t>(EventJournal::kViewLines));
    // Day 1 takes in what is made once (the first save, re-creation and clean-up, the
    // allocator's first arenas); from day 2 on memory stays where it is.
    ASSERT_GT(rssDay2, 0);
    EXPECT_LE(rssLast, rssDay2 + rssDay2 / 20) << "day 2 " << rssDay2 << " kB, day " << kDays << " " << rssLast;
    EXPECT_TRUE(rig.dialogs.texts("wait").empty());
}

} // namespace
} // namespace darvent

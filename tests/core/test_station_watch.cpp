// The station as a service manager watches it, and as the next start finds it: READY, STATUS,
// the watchdog's cadence and its silence while the receive poll or the exchange tick stand
// still, STOPPING; and the run record that tells the next start whether this one crashed and
// was armed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/journal/scenario_journal.h"
#include "core/station/station_assembly.h"
#include "core/supervision/run_record.h"
#include "core/supervision/supervision.h"
#include "core/timing/timer_table.h"
#include "fake_audio_backend.h"
#include "fake_journal_file_system.h"
#include "settings_fakes.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

// Both paths sit under the "/station" folder that WatchedStation hands to the assembly. The first
// is the key the demo settings are stored under, the second the prefix by which journalLines()
// finds the journal, so all three have to change together.
constexpr const char* kConfig = "/station/Config.ini";
constexpr const char* kJournals = "/station/Logs Recording";

// Answers each request with an empty list, so a station under test can ask for message files
// without a real dialog.
class NoMessageFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

// What a service manager hears, with the virtual moment of each message.
class RecordingManager : public ServiceManager {
public:
    // Keeps a reference to the scheduler, which must therefore outlive the manager. The period is
    // passed on exactly as given: no value and 0 stay distinct here, and it is up to the station
    // to run no watchdog for either.
    explicit RecordingManager(const ManualScheduler& scheduler, std::optional<std::int64_t> periodUs)
        : m_scheduler(scheduler), m_periodUs(periodUs)
    {}
    std::optional<std::int64_t> watchdogPeriodUs() const override { return m_periodUs; }
    // Every message is kept in the order it was sent, stamped with virtual milliseconds, so the
    // tests can check both order and spacing without real waiting.
    void notify(const std::string& state) override { heard.emplace_back(m_scheduler.now(), state); }

    std::vector<std::pair<std::int64_t, std::string>> heard;
    std::vector<std::int64_t> momentsOf(const std::string& state) const
    {
        std::vector<std::int64_t> at;
        for (const auto& [t, s] : heard)
            if (s == state)
                at.push_back(t);
        return at;
    }
    // rfind with position 0 matches at the very start only, which makes it a prefix test; 7 is the
    // length of "STATUS=". "STATUS=abc" yields "abc", while "READY=1" is passed over.
    std::vector<std::string> statuses() const
    {
        std::vector<std::string> out;
        for (const auto& [t, s] : heard)
            if (s.rfind("STATUS=", 0) == 0)
                out.push_back(s.substr(7));
        return out;
    }

private:
    const ManualScheduler& m_scheduler;
    std::optional<std::int64_t> m_periodUs;
};

// Reads the same virtual time that drives the timers. With a real clock, an advance of 6000 ms
// would pass in a moment and no stall would ever grow old enough to be noticed.
class SchedulerSteadyClock : public SteadyClock {
public:
    explicit SchedulerSteadyClock(const ManualScheduler& scheduler) : m_scheduler(scheduler) {}
    std::int64_t milliseconds() const override { return m_scheduler.now(); }

private:
    const ManualScheduler& m_scheduler;
};

class MemoryRunRecords : public RunRecordStore {
public:
    // No value means that nothing has been stored yet, as before a first run; an empty string
    // would be a stored but unreadable record.
    std::optional<std::string> bytes;
    bool failWrites = false;
    int writes = 0;
    // Leaves the error text alone, so an absent record reads as a first run and not as a failed
    // read.
    std::optional<std::string> read(std::string&) override { return bytes; }
    bool write(const std::string& b, std::string& error) override
    {
        // A refused write returns before the counter and the bytes are touched: the earlier record
        // survives, and writes counts successful writes only.
        if (failWrites) {
            error = "/state/run: No space left on device";
            return false;
        }
        ++writes;
        bytes = b;
        return true;
    }
    // Gives no value both when nothing is stored and when the stored text does not parse, so a
    // test that asserts on it also proves that the record is well formed.
    std::optional<RunRecord> record() const { return bytes ? parseRunRecord(*bytes) : std::nullopt; }
};

std::string demoConfig() { return readBytes(std::string(DARVENT_TEST_DATA) + "/../../data/demo/Config.ini"); }

// The whole station as the entry point composes it, with a service manager and a run record.
struct WatchedStation {
    explicit WatchedStation(std::optional<std::int64_t> watchdogUs = 1'000'000,
                            std::optional<RunRecord> previous = std::nullopt)
    {
        journalFiles.writeTime = clock.time;
        // The old record has to be in the store before the assembly is built: rearmAfterCrash()
        // and previousRunNotice() are asked before create() and must already know how the previous
        // run ended.
        if (previous)
            records.bytes = formatRunRecord(*previous);
        storage.files[kConfig] = demoConfig();
        // Made before the assembly, because the StationWatch below takes the raw pointer; the rig
        // keeps the ownership.
        manager = std::make_unique<RecordingManager>(scheduler, watchdogUs);
        // The assembly is handed pointers to members of this rig and lambdas that capture this, so
        // a rig must stay at the address where it was built.
        assembly = std::make_unique<StationAssembly>(
            StationBackends{scheduler,
                            clock,
                            dialogs,
                            keys,
                            driver,
                            ports,
                            help,
                            audio,
                            messageFiles,
                            journalFiles,
                            RegionalFormats::russian(),
                            [](std::function<void()>) { return std::make_unique<CountingRearm>(); },
                            [this](const std::string& p) { return storage.exists(p); },
                            [](int) {},
                            [] {},
                            "/station",
                            "1.0.0.12",
                            ",",
                            &storage,
                            nullptr,
                            nullptr,
                            StationWatch{manager.get(), &steady, &records, RegionalFormats::russian(),
                                         [this](const std::string& text) { warnings.push_back(text); }}});
        // Both adapters are present before create() is called. The status test later empties this
        // list to make the controller link fall.
        driver.adapters = {{"USB <-> Serial Cable A"}, {"USB <-> Serial Cable B"}};
    }

    Station& station() { return assembly->station(); }

    // Creation, the first activation and its load to the end, then start-up completed, with
    // the run armed where asked, as the entry point does it.
    void startUp(bool arm, bool created = false)
    {
        // Pass created = true when the test has already called create() itself, for instance to
        // look at the station between creation and activation; the station is then not created
        // twice.
        if (!created) {
            ASSERT_TRUE(station().create());
        }
        station().activate(1280);
        // At most 10'000 steps of 10 ms, that is 100 s of virtual time. The bound turns a load
        // that never settles into a failed assertion instead of an endless loop.
        for (int i = 0; i < 10'000 && !assembly->startupSettled(); ++i)
            scheduler.advance(10);
        // A fatal assertion leaves this helper only, not the test that called it, so after a
        // failure here the test body still runs on with a station that has not started.
        ASSERT_TRUE(assembly->startupSettled());
        std::string reason;
        // Arming comes before startupCompleted(), since that call announces READY and settles what
        // the run record says about arming.
        if (arm) {
            EXPECT_TRUE(station().startScenariosUnattended(reason)) << reason;
        }
        station().startupCompleted();
    }

    std::vector<std::string> journalLines() const
    {
        // Takes the first file found under the journal folder and ignores the rest. With no such
        // file the result is empty, the same as for an empty journal.
        for (const auto& [path, file] : journalFiles.files)
            if (path.rfind(std::string(kJournals) + "/", 0) == 0) {
                std::vector<std::string> lines;
                // The journal is written in cp1251 while the expected texts here are UTF-8, so
                // Cyrillic would not match without this conversion.
                const std::string text = cp1251::toUtf8(file.bytes);
                std::size_t at = 0;
                while (at < text.size()) {
                    // A last line without a line break gives npos, and substr then takes the rest.
                    // For "a\r\nb" the first pass finds 1, stores "a" and moves to 3; the second
                    // finds nothing, stores "b" and ends. Text that ends in a line break adds no
                    // empty line.
                    const std::size_t end = text.find("\r\n", at);
                    lines.push_back(text.substr(at, end - at));
                    at = end == std::string::npos ? text.size() : end + 2;
                }
                return lines;
            }
        return {};
    }

    // The order of these members matters. The steady clock is built from the scheduler, so the
    // scheduler comes first; destruction runs in reverse, so the assembly, declared last, goes
    // while everything it points to still exists.
    ManualScheduler scheduler;
    SchedulerSteadyClock steady{scheduler};
    FakeClock clock;
    FileDialogs dialogs;
    NoKeys keys;
    CountingHelp help;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    NoMessageFiles messageFiles;
    FakeJournalFileSystem journalFiles;
    MemoryIniStorage storage;
    MemoryRunRecords records;
    std::vector<std::string> warnings;
    std::unique_ptr<RecordingManager> manager;
    std::unique_ptr<StationAssembly> assembly;
};

// Goes through start-up by hand instead of calling startUp(), so that the absence of READY can be
// checked both in the middle of the load and after it has settled, before completion is declared.
TEST(StationWatch, ReadyComesOnlyOnceStartUpHasCompletedAndStoppingAtTheOrderlyEnd)
{
    WatchedStation rig;
    ASSERT_TRUE(rig.station().create());
    rig.station().activate(1280);
    // The paced load takes seconds; READY waits for the whole of it and the arming.
    rig.scheduler.advance(1000);
    EXPECT_TRUE(rig.manager->momentsOf("READY=1").empty());
    for (int i = 0; i < 10'000 && !rig.assembly->startupSettled(); ++i)
        rig.scheduler.advance(10);
    EXPECT_TRUE(rig.manager->momentsOf("READY=1").empty());
    std::string reason;
    ASSERT_TRUE(rig.station().startScenariosUnattended(reason)) << reason;
    rig.station().startupCompleted();
    EXPECT_EQ(rig.manager->momentsOf("READY=1").size(), 1u);
    rig.station().startupCompleted();
    EXPECT_EQ(rig.manager->momentsOf("READY=1").size(), 1u) << "READY is said once";

    rig.station().endInOrder();
    EXPECT_EQ(rig.manager->momentsOf("STOPPING=1").size(), 1u);
    const std::size_t heardAtEnd = rig.manager->heard.size();
    // At the default period of 1 s a beat is due every 500 ms, so a watchdog left running would
    // add six messages in this time.
    rig.scheduler.advance(3000);
    EXPECT_EQ(rig.manager->heard.size(), heardAtEnd) << "nothing after STOPPING, no watchdog either";
    // STOPPING comes before the run's stop is heard, so the status does not say "не запущен".
    const auto stopping = rig.manager->momentsOf("STOPPING=1").front();
    EXPECT_EQ(rig.manager->heard.back(), std::make_pair(stopping, std::string("STOPPING=1")));
}

TEST(StationWatch, StatusLineFollowsTheControllerLinkAndTheRunOncePerChange)
{
    WatchedStation rig;
    rig.startUp(true);
    // Whatever start-up reported is set aside as a prefix, so the comparison below sees only the
    // changes made by this test.
    const std::vector<std::string> before = rig.manager->statuses();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.back(), "Соединение с KC-5120 установлено. Сценарий запущен.");

    auto& operations = rig.station().views().scenarios.operations;
    // The same button pauses and resumes: the first press gives the paused status, the second the
    // running one.
    operations.pausePressed();
    operations.pausePressed();
    rig.driver.adapters.clear();
    rig.station().devicesChanged();
    const std::vector<std::string> after = rig.manager->statuses();
    const std::vector<std::string> expected{
        "Соединение с KC-5120 установлено. Сценарий приостановлен.",
        "Соединение с KC-5120 установлено. Сценарий запущен.",
        "Соединение с KC-5120 не установлено! Сценарий запущен.",
    };
    // Guards the next line: with fewer statuses than before, the start iterator would lie beyond
    // the end of the list.
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before.size()), after.end()), expected);
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_NE(after[i], after[i - 1]) << "a status repeated without a change";
}

TEST(StationWatch, WatchdogAtHalfThePeriodOnlyWhileTheReceivePollAndTheExchangeTickRun)
{
    WatchedStation rig(1'000'000); // 1 s: a message every 500 ms
    ASSERT_TRUE(rig.station().create());
    rig.scheduler.advance(3000);
    // Before the first activation the exchange tick has never run: nothing vouches yet.
    EXPECT_TRUE(rig.manager->momentsOf("WATCHDOG=1").empty());
    rig.startUp(false, true);
    // The exchange tick's first run comes one period after the load's end.
    rig.scheduler.advance(500);

    // The interval excludes its start and includes its end, so a beat at t0 itself is not counted.
    // Over 5000 ms at one beat per 500 ms that gives exactly 10, wherever t0 falls between beats.
    const auto countIn = [&](std::int64_t from, std::int64_t to) {
        int n = 0;
        for (std::int64_t t : rig.manager->momentsOf("WATCHDOG=1"))
            n += t > from && t <= to;
        return n;
    };
    std::int64_t t0 = rig.scheduler.now();
    rig.scheduler.advance(5000);
    EXPECT_EQ(countIn(t0, t0 + 5000), 10);
    const auto beats = rig.manager->momentsOf("WATCHDOG=1");
    for (std::size_t i = 1; i < beats.size(); ++i)
        EXPECT_EQ(beats[i] - beats[i - 1], 500);

    // The receive poll stops (its timer off): within its 2 s grace the watchdog goes quiet,
    // and comes back once the poll runs again.
    struct Stall {
        const char* what;
        StationTimer timer;
    };
    // Each timer is stopped while the other keeps running, which shows that one stalled activity
    // is enough to silence the watchdog. Restarting it at the end of the pass gives the next pass
    // a beating watchdog to begin with.
    for (const Stall& stall :
         {Stall{"receive poll", StationTimer::ReceivePoll}, Stall{"exchange tick", StationTimer::ExchangeAndRedraw}}) {
        SCOPED_TRACE(stall.what);
        TimerProbe{rig.scheduler}.timer(stall.timer).stop();
        t0 = rig.scheduler.now();
        rig.scheduler.advance(6000);
        EXPECT_LE(countIn(t0, t0 + 6000), 4) << "at most the beats within 2 s of the last step";
        // One beat period is allowed on top of the stall limit; from then until the end of the
        // 6000 ms there must be no beat at all.
        EXPECT_EQ(countIn(t0 + Supervision::kStallMs + 500, t0 + 6000), 0);
        TimerProbe{rig.scheduler}.timer(stall.timer).start();
        t0 = rig.scheduler.now();
        rig.scheduler.advance(2000);
        // Four beats fit into 2000 ms; asking for three leaves one to spare while the restarted
        // timer comes round again.
        EXPECT_GE(countIn(t0, t0 + 2000), 3);
    }
}

TEST(StationWatch, WithoutAWatchdogOrAManagerNothingIsTimedOrSent)
{
    {
        WatchedStation rig(std::nullopt);
        rig.startUp(false);
        rig.scheduler.advance(20'000);
        EXPECT_EQ(rig.scheduler.find(StationTimer::Watchdog), nullptr);
        EXPECT_TRUE(rig.manager->momentsOf("WATCHDOG=1").empty());
        // The lack of a watchdog period silences the beats alone; READY is still announced.
        EXPECT_EQ(rig.manager->momentsOf("READY=1").size(), 1u);
    }
    {
        WatchedStation rig(0); // WATCHDOG_USEC=0 switches it off
        rig.startUp(false);
        EXPECT_EQ(rig.scheduler.find(StationTimer::Watchdog), nullptr);
    }
}

TEST(RunRecordText, RoundTripsAndRefusesAnythingButAWholeRecord)
{
    // The folder contains a line break on purpose. The record holds one field per line, so the
    // break is written as a space; otherwise the rest of the path would stand as a line of its
    // own.
    const RunRecord record{"/srv/dar\nvent", LocalDateTime{2026, 12, 5, 7, 8, 9, 0}, true, false};
    const std::string text = formatRunRecord(record);
    EXPECT_EQ(text, "folder=/srv/dar vent\nstarted=2026-12-05 07:08:09\narmed=1\nended=0\n");
    const auto back = parseRunRecord(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->started, record.started);
    EXPECT_TRUE(back->armed);
    EXPECT_FALSE(back->endedInOrder);
    // The folder line may be missing and lines may end in CRLF; the other three fields are enough
    // for a whole record.
    EXPECT_TRUE(parseRunRecord("started=2026-12-05 07:08:09\r\narmed=0\r\nended=1\r\n").has_value());

    // In order: empty text, no ended line, a time without seconds, month 13, a flag that is not 0
    // or 1, a flag with no value, and bytes that are no record.
    for (const char* broken :
         {"", "started=2026-12-05 07:08:09\narmed=1\n", "started=2026-12-05 07:08\narmed=1\nended=0\n",
          "started=2026-13-05 07:08:09\narmed=1\nended=0\n", "started=2026-12-05 07:08:09\narmed=yes\nended=0\n",
          "started=2026-12-05 07:08:09\narmed=1\nended=\n", "\x01\x02garbage"})
        EXPECT_FALSE(parseRunRecord(broken).has_value()) << broken;
}

TEST(RunHistoryTest, ThePreviousRunAsTheRecordLeftIt)
{
    struct Case {
        const char* what;
        std::optional<std::string> bytes;
        bool crashed;
        bool armed;
        bool warned;
    };
    // A missing record and a torn one both count as no crash, so neither can arm the next start,
    // but only the torn one is worth a warning.
    const Case cases[] = {
        {"first run", std::nullopt, false, false, false},
        {"orderly end of an armed run", "started=2026-12-05 07:08:09\narmed=1\nended=1\n", false, true, false},
        {"crash of an unarmed run", "started=2026-12-05 07:08:09\narmed=0\nended=0\n", true, false, false},
        {"crash of an armed run", "started=2026-12-05 07:08:09\narmed=1\nended=0\n", true, true, false},
        {"torn record", "started=2026-12-05 07:0", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRunRecords store;
        store.bytes = c.bytes;
        std::vector<std::string> warnings;
        RunHistory history(&store, "/srv/darvent", [&](const std::string& w) { warnings.push_back(w); });
        EXPECT_EQ(history.previous().crashed, c.crashed);
        // The arming is compared only together with the crash. For the armed run that ended in
        // order both sides are false, so this check does not pin what previous().armed says there.
        EXPECT_EQ(history.previous().armed && history.previous().crashed, c.armed && c.crashed);
        EXPECT_EQ(!warnings.empty(), c.warned);
        EXPECT_EQ(store.writes, 0) << "reading writes nothing";
    }
}

TEST(RunHistoryTest, ThisRunsRecordFollowsItsArmingAndItsOrderlyEnd)
{
    MemoryRunRecords store;
    std::vector<std::string> warnings;
    RunHistory history(&store, "/srv/darvent", [&](const std::string& w) { warnings.push_back(w); });
    history.setArmed(true); // before begin: nothing of this run exists yet
    EXPECT_EQ(store.writes, 0);
    history.begin(LocalDateTime{2026, 12, 15, 3, 4, 5, 0}, true);
    ASSERT_TRUE(store.record());
    EXPECT_TRUE(store.record()->armed);
    EXPECT_FALSE(store.record()->endedInOrder);
    // Repeats the value that begin() has just written, so the count must stay at the single write
    // made by begin().
    history.setArmed(true);
    EXPECT_EQ(store.writes, 1) << "no write without a change";
    history.setArmed(false);
    EXPECT_FALSE(store.record()->armed);
    history.endedInOrder();
    EXPECT_TRUE(store.record()->endedInOrder);
    EXPECT_EQ(store.record()->folder, "/srv/darvent");

    // A store that refuses writes is said once, and the run goes on.
    MemoryRunRecords full;
    full.failWrites = true;
    RunHistory refused(&full, "/srv/darvent", [&](const std::string& w) { warnings.push_back(w); });
    // Drops anything said so far, so that the count below covers only the three calls that follow,
    // each with something to write to a store that refuses it.
    warnings.clear();
    refused.begin(LocalDateTime{}, false);
    refused.setArmed(true);
    refused.endedInOrder();
    ASSERT_EQ(warnings.size(), 1u);
    // The store's own error text has to reach the warning, so that the reader learns the cause and
    // not just that a write failed.
    EXPECT_NE(warnings[0].find("No space left on device"), std::string::npos);
}

TEST(StationWatch, AStartAfterACrashSaysSoFirstInTheJournalAndOnTheStripUntilTheOperatorActs)
{
    struct Case {
        const char* what;
        std::optional<RunRecord> previous;
        bool line;
        bool rearm;
    };
    const LocalDateTime started{2026, 12, 14, 1, 36, 42, 0};
    // Only a run that did not end in order brings the notice, and only one that was also armed
    // asks for arming again; an armed run with an orderly end does neither.
    const Case cases[] = {
        {"no record", std::nullopt, false, false},
        {"orderly end", RunRecord{"/station", started, true, true}, false, false},
        {"crash, unarmed", RunRecord{"/station", started, false, false}, true, false},
        {"crash, armed", RunRecord{"/station", started, true, false}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedStation rig(std::nullopt, c.previous);
        // Asked before create(), because create() replaces the stored record with that of this
        // run.
        EXPECT_EQ(rig.station().rearmAfterCrash(), c.rearm);
        const std::string sentence = "Предыдущий запуск станции завершён аварийно (начат 14.12.2026 1:36:42)";
        EXPECT_EQ(rig.station().previousRunNotice(), c.line ? sentence : "");
        ASSERT_TRUE(rig.station().create());
        // This run's record exists from its creation, and keeps a crashed armed run's arming
        // until start-up has decided.
        ASSERT_TRUE(rig.records.record());
        EXPECT_FALSE(rig.records.record()->endedInOrder);
        EXPECT_EQ(rig.records.record()->armed, c.rearm);
        // The start time is that of the current run, taken from the fake clock, which shows that
        // the previous record was overwritten and not merely kept.
        EXPECT_EQ(rig.records.record()->started, rig.clock.time);

        const std::vector<std::string> lines = rig.journalLines();
        const Caption note = rig.station().shell().previousRunCaption.get();
        if (c.line) {
            ASSERT_FALSE(lines.empty());
            // The notice must be the very first line, ahead of anything else this run writes. The
            // leading bracket is the journal's own stamp; the crashed run's start time stands
            // inside the sentence.
            EXPECT_EQ(lines.front(), "[13.12.2026/9:05:07] [" + sentence + "]");
            EXPECT_TRUE(note.visible);
            EXPECT_EQ(note.text, sentence);
            EXPECT_EQ(note.color, colors::kRed);
        } else {
            for (const std::string& line : lines)
                EXPECT_EQ(line.find("аварийно"), std::string::npos) << line;
            EXPECT_FALSE(note.visible);
        }
        // Called in all four cases: it takes down a notice that is showing and must not bring one
        // up where there was none.
        rig.station().operatorActed();
        EXPECT_FALSE(rig.station().shell().previousRunCaption.get().visible);
    }
}

TEST(StationWatch, RecordHoldsTheArmingAfterStartUpAndTheOrderlyEndAtTheEnd)
{
    const LocalDateTime started{2026, 12, 14, 1, 36, 42, 0};
    // A crashed armed run; this start's arming is refused ("откл" stored): the record says
    // unarmed once start-up has decided, so the next crash does not arm either.
    {
        WatchedStation rig(std::nullopt, RunRecord{"/station", started, true, false});
        IniDocument doc = IniDocument::parse(demoConfig());
        doc.write("ScriptSourceOpov", "ScriptSourceOpov", "0");
        rig.storage.files[kConfig] = doc.serialize();
        ASSERT_TRUE(rig.station().create());
        // Creation alone keeps the arming of the crashed run, so a second crash during the load
        // would still lead to another armed start.
        EXPECT_TRUE(rig.records.record()->armed);
        rig.station().activate(1280);
        for (int i = 0; i < 10'000 && !rig.assembly->startupSettled(); ++i)
            rig.scheduler.advance(10);
        std::string reason;
        EXPECT_FALSE(rig.station().startScenariosUnattended(reason));
        rig.station().startupCompleted();
        EXPECT_FALSE(rig.records.record()->armed);
    }
    // Armed, then the operator stops and starts the run; the orderly end stops it and says so.
    {
        WatchedStation rig;
        rig.startUp(true);
        EXPECT_TRUE(rig.records.record()->armed);
        auto& operations = rig.station().views().scenarios.operations;
        // The button toggles the run, and the record follows each press at once, so a crash after
        // a deliberate stop does not arm the next start.
        operations.startStopPressed();
        EXPECT_FALSE(rig.records.record()->armed);
        operations.startStopPressed();
        EXPECT_TRUE(rig.records.record()->armed);
        EXPECT_FALSE(rig.records.record()->endedInOrder);
        rig.station().endInOrder();
        EXPECT_TRUE(rig.records.record()->endedInOrder);
        // The next start is plain.
        RunHistory next(&rig.records, "/station", {});
        EXPECT_FALSE(next.previous().crashed);
    }
}

} // namespace
} // namespace darvent

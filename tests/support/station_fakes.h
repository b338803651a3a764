// Test stand-ins for the services the shell gives the station and for the subsystems the
// station is handed (player, journal, settings file). Each records what it was asked.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/audio/player.h"
#include "core/config/settings_file.h"
#include "core/journal/journal.h"
#include "core/journal/journal_view.h"
#include "core/shell/clock.h"
#include "core/shell/key_tracker.h"
#include "core/shell/shell_services.h"
#include "core/station/station.h"
#include "scripted_dialogs.h"

namespace darvent {

class FakeClock : public Clock {
public:
    LocalDateTime time{2026, 12, 13, 9, 5, 7, 0};
    std::optional<std::int64_t> increment = 156250;
    LocalDateTime now() const override { return time; }
    std::optional<std::int64_t> clockIncrement100ns() const override { return increment; }
};

// No key is ever pressed.
class NoKeys : public KeyState {
public:
    bool isDown(Key) const override { return false; }
    bool wasPressedSinceLastQuery(Key) override { return false; }
};

class CountingRearm : public RearmThread {
public:
    int starts = 0;
    void start() override { ++starts; }
};

class CountingHelp : public HelpPresenter {
public:
    int shows = 0;
    void showHelp() override { ++shows; }
};

// Audio output that starts or fails as the test says.
class FakePlayer : public Player, public ScenarioPlayer {
public:
    std::string failure; // non-empty: initOutput fails with this text
    int inits = 0;
    int releases = 0;
    bool initOutput(std::string& error) override
    {
        ++inits;
        error = failure;
        return failure.empty();
    }
    void release() override { ++releases; }
    std::function<void(const std::string&)> missingFileReport;
    void setMissingFileReport(std::function<void(const std::string&)> report) override
    {
        missingFileReport = std::move(report);
    }
    // The scenario side: never busy, so a run's steps pass at once.
    std::vector<std::string> scenarioCalls;
    bool busy() const override { return false; }
    void startScenarioMessage(int position, int repeats) override
    {
        scenarioCalls.push_back("start " + std::to_string(position) + "x" + std::to_string(repeats));
    }
    void silenceForPass() override { scenarioCalls.push_back("silence"); }
    void stopForScenarioStop() override { scenarioCalls.push_back("stop"); }
    void stopForScenarioPause() override { scenarioCalls.push_back("pause"); }
    void resumeForScenario() override { scenarioCalls.push_back("resume"); }
    void lockForStep() override { scenarioCalls.push_back("lock"); }
    void restoreSavedVolume() override { scenarioCalls.push_back("restore volume"); }
    void unlockControls() override { scenarioCalls.push_back("unlock"); }
};

// Records the journal calls in order ("create", "retention", "removeOld", "housekeeping", "close").
class FakeJournal : public Journal {
private:
    void appendLine(std::string_view message) override { lines.emplace_back(message); }

public:
    std::vector<std::string> calls;
    LocalDateTime retentionReference;
    void createForStart() override { calls.push_back("create"); }
    void setRetentionReference(const LocalDateTime& at) override
    {
        retentionReference = at;
        calls.push_back("retention");
    }
    int retentionDays = 0;
    RecreationTime recreationTime;
    std::vector<std::string> lines; // messages appended through the vocabulary
    JournalView lineView;
    void setRetentionDays(int days) override { retentionDays = days; }
    void setRecreationTime(RecreationTime at) override { recreationTime = at; }
    void removeOld() override { calls.push_back("removeOld"); }
    void housekeeping() override { calls.push_back("housekeeping"); }
    void close() override { calls.push_back("close"); }
    const JournalView& view() const override { return lineView; }
    int count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

class FakeSettingsFile : public SettingsFile {
public:
    std::string path;
    int loads = 0;
    int saves = 0;
    void setCurrent(const std::string& p) override { path = p; }
    std::string current() const override { return path; }
    std::vector<std::string> startKeyReads; // the files read
    void readStartKeys(const std::string& p) override { startKeyReads.push_back(p); }
    int defaults = 0;
    int activations = 0;
    int indicatorTicks = 0;
    // A load that ends at once and well.
    void load(LoadDone done) override
    {
        ++loads;
        if (done)
            done(true);
    }
    // Saves fail with these texts in turn, then go through.
    std::deque<std::string> saveFailures;
    std::optional<std::string> save() override
    {
        ++saves;
        if (saveFailures.empty())
            return std::nullopt;
        std::string failure = saveFailures.front();
        saveFailures.pop_front();
        return failure;
    }
    void applyDefaults() override { ++defaults; }
    void activated() override { ++activations; }
    void indicatorTick() override { ++indicatorTicks; }
};

// Every service and subsystem of a station as a fake; the test supplies the scheduler and
// the adapters, and may replace the dialogs and the re-arm thread.
struct StationFakes {
    FakeClock clock;
    ScriptedDialogs dialogs;
    KeyTracker keys; // the station's own key state: the test presses and releases keys on it
    CountingRearm rearm;
    CountingHelp help;
    FakePlayer player;
    FakeJournal journal;
    FakeSettingsFile settings;
    std::set<std::string> existingFiles;
    // A test may put real ones in their place.
    Dialogs* dialogsInUse = &dialogs;
    RearmThread* rearmInUse = &rearm;

    StationEnvironment environment(Scheduler& scheduler, AdapterLines& adapters, SerialPorts& ports,
                                   std::string version = "1.0.0.12")
    {
        return StationEnvironment{scheduler,
                                  clock,
                                  *dialogsInUse,
                                  keys,
                                  adapters,
                                  ports,
                                  *rearmInUse,
                                  help,
                                  player,
                                  player,
                                  journal,
                                  [this](const StationModels&) -> SettingsFile& { return settings; },
                                  [this](const std::string& path) { return existingFiles.count(path) != 0; },
                                  [](int) {},
                                  [] {},
                                  "/station",
                                  std::move(version),
                                  ","};
    }
};

} // namespace darvent

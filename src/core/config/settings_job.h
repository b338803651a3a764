// Settings load and settings save as a stepwise job on the scheduler: the keys are read or
// written in the file's order between paced pauses that carry the progress display, while
// timers, repainting and operator input go on between steps. One job at a time; the save
// writes the whole file at its end, so the file on disk is never half written.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/common/property.h"
#include "core/config/ini_document.h"
#include "core/config/ini_storage.h"
#include "core/config/settings_progress.h"
#include "core/common/regional_formats.h"
#include "core/config/settings_registry.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"

namespace darvent {

struct SettingsJobEnvironment {
    Scheduler& scheduler;
    Dialogs& dialogs;
    IniStorage& storage;
    Clock& clock;
    RegionalFormats formats;
    // Whether a playlist file is there when the playlist is rebuilt.
    std::function<bool(const std::string&)> fileExists;
};

// The name of a file as the operator reads it: the text after the last "/" and after the
// last "\", so paths written on either kind of system show their names.
std::string displayName(const std::string& path);
// A save that could not write the file: which file and why, in the operator's words.
std::string unableToWriteMessage(const std::string& path, const std::string& reason);
std::string missingFileMessage(const std::string& path); // "Файл "…" отсутствует!"
// A load that stops at a value it cannot read: the conversion error as it stands, then what
// was wrong in Russian (an empty file, a missing key, a value that is not a number), the
// file and the key, so the operator knows what to mend.
std::string loadFailureMessage(const std::string& error, const std::string& path, const std::string& section,
                               const std::string& key, const std::string& explanation);
// A load of a file that cannot be read at all (absent, a folder, a device, too large).
std::string unreadableFileMessage(const std::string& path, const std::string& reason);
// A save over a file whose load failed keeps the old bytes under this name first.
std::string keptCopyMessage(const std::string& path, const std::string& copy);
// A save over a UTF-8 file writes Windows-1251, keeping the UTF-8 bytes under `copy` first;
// `lossy` names where characters Windows-1251 has no form for became "?".
std::string utf8SavedMessage(const std::string& path, const std::string& copy, const std::vector<std::string>& lossy);
// The status strip's caption while the settings come from a load that stopped part-way.
std::string incompleteLoadCaption(const std::string& place);

class SettingsJob {
public:
    enum class Kind { Load, Save };
    // How a job's failure reaches the operator: a box the job shows, or failure() alone,
    // for a caller that asks its own question about it (the save on closing).
    enum class Failures { Shown, Returned };
    using Done = std::function<void(bool ok)>;

    SettingsJob(SettingsJobEnvironment env, const SettingsRegistry& registry);
    ~SettingsJob();
    SettingsJob(const SettingsJob&) = delete;
    SettingsJob& operator=(const SettingsJob&) = delete;

    // Starts a load or save of the file; its first steps run at once. False, and nothing
    // happens, while another job runs. Done is told the outcome at the end.
    bool start(Kind kind, const std::string& path, Done done = {}, Failures failures = Failures::Shown);
    bool busy() const { return m_running; }
    Kind kind() const { return m_kind; }
    // The keys read at start (readAtStart), from the file at once, before the first load;
    // nothing while a job runs or when the file cannot be read.
    void readStartKeys(const std::string& path);
    // Runs the rest of the running job at once, without its pauses (the window closes); a
    // failure on the way waits for the operator's acknowledgement.
    void finishNow();
    // Without pacing a job runs to its end inside start() (benchmarks).
    void setPaced(bool paced) { m_paced = paced; }
    // Brisk: the pauses that only pace the progress display are left out; the window still
    // gets a turn (and draws the gauge) after every kBriskStepsPerTurn of them. A start that
    // arms the run by itself loads this way, so the station is ready seconds earlier.
    void setBrisk(bool brisk) { m_brisk = brisk; }
    bool brisk() const { return m_brisk; }
    static constexpr int kBriskStepsPerTurn = 40;

    // What stopped the last job, as its box says it; empty when it ended well.
    const std::string& failure() const { return m_failure; }
    // Where the load that the station's settings come from stopped ("Config.ini, [Control],
    // Control_ZB5"); empty once a load or a save has gone through.
    const Property<std::string>& incompleteLoad() const { return m_incompleteLoad; }

    SettingsProgress& progress() { return m_progress; }
    const SettingsProgress& progress() const { return m_progress; }

private:
    struct Step {
        std::function<bool()> run; // false: the job stops here, its failure shown
        int pause = -1;            // after it: -1 go on, 0 let the window process events, > 0 ms
    };
    using Steps = std::deque<Step>;

    void tick();
    void runSteps();
    void finish(bool ok);
    void fail(const std::string& message);
    void tell(const std::string& message, DialogIcon icon);
    // Before a save over a file whose load failed or that is UTF-8: its bytes go to a copy
    // beside it, and the save's end says why with `message(copy)`.
    bool keepCopy(const std::string& bytes, const std::function<std::string(const std::string&)>& message);
    // Why a key could not be read, for the failure's box.
    std::string explainUnread(const SettingKey& key) const;
    void failAt(const std::string& error, const std::string& section, const std::string& key,
                const std::string& explanation);
    // The file's bytes as the loads and saves read them (UTF-8 made Windows-1251).
    IniDocument parseFile(const std::string& bytes) const;

    // Step builders.
    Step gauge(int value)
    {
        return {[this, value] {
                    m_progress.percent.set(value);
                    return true;
                },
                0};
    }
    Step pacedGauge(int value, int pauseMs);
    Step caption(const char* text);
    Step show(const char* text);
    Step erase(const char* section);
    Step saveKey(const SettingKey& key);
    Step loadKey(const SettingKey& key);
    Step hook(LoadHook which);
    void addKeys(Steps& steps, const char* section, bool load);
    void addDeviceKeys(Steps& steps, const char* section, bool load);

    Steps savePlan();
    Steps loadPlan();
    Steps playlistSaveSteps();
    Steps playlistLoadSteps();

    SettingsJobEnvironment m_env;
    const SettingsRegistry& m_registry;
    TimerHandle m_timer;
    SettingsProgress m_progress;

    bool m_running = false;
    bool m_paced = true;
    bool m_brisk = false;
    int m_stepsSinceTurn = 0;
    bool m_finishingNow = false;
    Failures m_failures = Failures::Shown;
    std::string m_failure;      // what stopped the running or last job
    std::string m_failurePlace; // where a load stopped, for the status strip
    std::string m_readFailure;  // why the file being loaded could not be read
    bool m_emptyFile = false;   // the file being loaded holds nothing but blanks
    std::string m_notice;       // what the save says when it has gone through (a kept copy)
    Property<std::string> m_incompleteLoad;
    Kind m_kind = Kind::Load;
    std::string m_path;
    Done m_done;
    Steps m_steps;
    IniDocument m_doc;      // the file being read, or the file as the save will leave it
    IniDocument m_original; // the file before the save: keys nobody binds keep their values
    int m_added = 0;        // playlist entries the load added
    // Files whose last load stopped part-way: what the station holds is not what they hold,
    // so a save over one first keeps a copy of it.
    std::set<std::string> m_failedLoads;
};

} // namespace darvent

// Settings load and settings save as a stepwise job on the scheduler: the keys are read or
// written in the file's order between paced pauses that carry the progress display, while
// timers, repainting and operator input go on between steps. One job at a time; the save
// writes the whole file at its end, so the file on disk is never half written.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>

#include "core/common/property.h"
#include "core/config/ini_document.h"
#include "core/config/ini_storage.h"
#include "core/common/regional_formats.h"
#include "core/config/settings_registry.h"
#include "core/shell/clock.h"
#include "core/shell/dialogs.h"
#include "core/timing/scheduler.h"

namespace darvent {

// The progress gauge (0 ... 100) and its caption on the bottom strip; shown only while a
// load or save runs, and left where a failure stopped them.
struct SettingsProgress {
    Property<int> percent{0};
    Property<std::string> caption;
    Property<bool> visible{false};
};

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
std::string unableToWriteMessage(const std::string& path); // "Unable to write to %s"
std::string missingFileMessage(const std::string& path);   // "Файл "…" отсутствует!"
// A load that stops at a value it cannot read: the conversion error as it stands, then the
// file and the key, so the operator knows what to mend.
std::string loadFailureMessage(const std::string& error, const std::string& path, const std::string& section,
                               const std::string& key);
// A save over a file whose load failed keeps the old bytes under this name first.
std::string keptCopyMessage(const std::string& path, const std::string& copy);

class SettingsJob {
public:
    enum class Kind { Load, Save };
    using Done = std::function<void(bool ok)>;

    SettingsJob(SettingsJobEnvironment env, const SettingsRegistry& registry);
    ~SettingsJob();
    SettingsJob(const SettingsJob&) = delete;
    SettingsJob& operator=(const SettingsJob&) = delete;

    // Starts a load or save of the file; its first steps run at once. False, and nothing
    // happens, while another job runs. Done is told the outcome at the end.
    bool start(Kind kind, const std::string& path, Done done = {});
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
    // Before a save over a file whose load failed: its bytes go to a copy beside it.
    bool keepCopyOfFailedFile(const std::string& bytes);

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
    bool m_finishingNow = false;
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

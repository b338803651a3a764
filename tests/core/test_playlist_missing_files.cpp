// Message files that are not there when the station starts (a share mounted late): the whole
// station on its real settings file in a folder on disk, real file look-ups relative to the
// station folder as the demo's playlist has them, the fake audio back end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/audio/message_player.h"
#include "core/config/ini_document.h"
#include "core/journal/event_journal.h"
#include "core/scenario/scenario_tables.h"
#include "core/station/station_assembly.h"
#include "core/station/station_settings.h"
#include "fake_audio_backend.h"
#include "fake_journal_file_system.h"
#include "settings_fakes.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;

// Still used after the rig has changed the working folder, so DARVENT_TEST_DATA has to be an
// absolute path. A relative one would make the copy near the end of the test look inside the
// temporary folder.
const std::string kMessagesSource = std::string(DARVENT_TEST_DATA) + "/../../data/messages";
const std::string kDemoConfig = std::string(DARVENT_TEST_DATA) + "/../../data/demo/Config.ini";

// Returns an empty list, as when nothing was chosen, so the playlist can only get its entries from
// the settings file.
class NoMessageFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

// The station folder is the working folder while the rig lives, as the program is started in
// it, so the playlist's relative paths resolve there.
class WorkingFolder {
public:
    // The old folder is stored in the initialiser, before the body switches to the new one. The
    // other way round the destructor would go back to the wrong place.
    explicit WorkingFolder(const fs::path& folder) : m_before(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder()
    {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        fs::current_path(m_before, ignored);
    }
    // A copy would put the old folder back when it dies, while the first object still counts on
    // the new one.
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_before;
};

// Member order matters here. The fakes are built before the assembly that is handed them and
// destroyed after it, and the references at the end are bound to what the finished assembly
// returns.
struct DiskStationRig {
    explicit DiskStationRig(const fs::path& folder) : here(folder) {}

    void runUntilSettled()
    {
        // Bounded to 20,000 rounds of 10 ms, which is 200 s of virtual time. A job that never
        // finishes ends the loop instead of hanging the test, and the checks after the call then
        // have to notice it.
        for (int i = 0; i < 20'000 && settings.job().busy(); ++i)
            scheduler.advance(10);
    }
    std::vector<std::string> journalLines() const
    {
        const auto& lines = journal.view().lines();
        return {lines.begin(), lines.end()};
    }

    // Has to stay the first member: the assembly's initialiser reads the current path, so the
    // folder must be switched by then. Being first also makes it the last one destroyed, after the
    // station is gone.
    WorkingFolder here;
    ManualScheduler scheduler;
    FakeClock clock;
    FileDialogs dialogs;
    NoKeys keys;
    CountingHelp help;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    // The lambda reads the scheduler through this, so that stream times and timers share one
    // virtual clock.
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    NoMessageFiles messageFiles;
    FakeJournalFileSystem journalFiles;
    StationAssembly assembly{StationBackends{scheduler, clock, dialogs, keys, driver, ports, help, audio, messageFiles,
                                             journalFiles, RegionalFormats::russian(),
                                             [](std::function<void()>) { return std::make_unique<CountingRearm>(); },
                                             [](const std::string& p) {
                                                 // A failed look-up, such as a folder that is not
                                                 // there, gives false rather than an exception, so it
                                                 // counts as a missing file. Relative paths resolve
                                                 // against the folder that WorkingFolder set.
                                                 std::error_code error;
                                                 return fs::is_regular_file(p, error);
                                             },
                                             [](int) {}, [] {}, fs::current_path().string(), "1.0.0.12", ",", nullptr}};
    Station& station = assembly.station();
    MessagePlayer& player = assembly.player();
    EventJournal& journal = assembly.journal();
    StationSettings& settings = assembly.settings();
};

// The raw lines of one section of a settings file, header excluded, in file order.
std::vector<std::string> sectionLines(const std::string& bytes, const std::string& section)
{
    // Blank lines are dropped and carriage returns cut off, so two files that differ only in those
    // compare as equal. Order and the exact text of the other lines still count.
    std::vector<std::string> lines;
    bool inside = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // The last line may lack a line feed. Its end is then the size of the text, and stepping
        // one past that ends the loop.
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        if (!line.empty() && line.front() == '[') {
            // The whole line is compared, so "PlayList" does not match a longer section name. Any
            // other header switches collecting off again.
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && !line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Every message choice of the scenario tables, by step.
std::map<std::string, int> messageChoices(ScenarioTables& tables)
{
    std::map<std::string, int> choices;
    tables.forEachStep([&](Source source, int g, int s, ScenarioStepControls& step) {
        // The key is "source/group/step", so comparing two maps also shows a choice that has
        // slipped to a neighbouring step, not just a changed set of messages.
        choices[std::to_string(static_cast<int>(source)) + "/" + std::to_string(g) + "/" + std::to_string(s)] =
            step.message.get();
    });
    return choices;
}

int linesWith(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    for (const auto& line : lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

TEST(PlaylistMissingFiles, EntriesAndChoicesSurviveAStartWithoutTheMessagesFolderAndPlayOnceItIsThere)
{
    // Declared before the rig and so destroyed after it, when the working folder has already been
    // moved out of it.
    TempDir folder;
    const std::string original = readBytes(kDemoConfig);
    ASSERT_FALSE(original.empty());
    {
        // The inner block closes the stream, which flushes the bytes to disk before the station
        // reads them.
        std::ofstream out(folder.file("Config.ini"), std::ios::binary);
        out << original;
    }
    const IniDocument file = IniDocument::parse(original);
    std::vector<std::string> paths;
    for (const auto& key : file.keyNames("PlayList"))
        paths.push_back(*file.value("PlayList", key));
    // The marked lines further down are spelled out for exactly these three entries.
    ASSERT_EQ(paths.size(), 3u);

    DiskStationRig rig(folder.path());
    for (const auto& path : paths)
        rig.audio.lengthsMs[path] = 1500;
    ASSERT_TRUE(rig.station.create());
    rig.station.activate(1280);
    rig.runUntilSettled();
    ASSERT_FALSE(rig.station.settingsLoadFailed());

    // Every entry stays in its place; the boxes never wait, so an unattended start goes on.
    EXPECT_EQ(rig.dialogs.ScriptedDialogs::texts("wait"), std::vector<std::string>{});
    EXPECT_EQ(rig.dialogs.ScriptedDialogs::texts("inform").size(), 3u);
    // The stored paths carry no mark. It belongs to the shown lines only, otherwise the save below
    // would write it into the settings file.
    EXPECT_EQ(rig.player.playlistPaths(), paths);
    const std::vector<std::string> marked = {"1 - Пожарная тревога.mp3 (отсутствует)",
                                             "2 - Отбой тревоги.mp3 (отсутствует)",
                                             "3 - Проверка системы.mp3 (отсутствует)"};
    EXPECT_EQ(rig.player.view().playlistLines.get(), marked);
    EXPECT_EQ(rig.player.view().playlistMissing.get(), (std::vector<bool>{true, true, true}));

    ScenarioTables& tables = rig.assembly.views().scenarios.tables;
    EXPECT_EQ(tables.messageCount.get(), 3);
    EXPECT_EQ(tables.messageMissing.get(), (std::vector<bool>{true, true, true}));
    const std::map<std::string, int> choices = messageChoices(tables);
    std::set<int> chosen;
    for (const auto& [step, message] : choices)
        if (message >= 0)
            chosen.insert(message);
    // All three entries are in use by some step, so the loop at the end plays each of the three
    // files.
    EXPECT_EQ(chosen, (std::set<int>{0, 1, 2}));

    // "Да" to the close question: the playlist and every choice go back as they came.
    rig.dialogs.answer = Answer::Yes;
    // The answer has to be set before the question is asked, and the job must run to its end
    // before the file is read.
    rig.settings.closeQuestion();
    rig.runUntilSettled();
    const std::string saved = readBytes(folder.file("Config.ini"));
    // Without this the section checks would pass on a file nobody had written, since it would be
    // compared with itself.
    ASSERT_NE(saved, original) << "nothing was saved";
    for (const char* section : {"ItemsCount", "PlayList", "ScriptN_Message"}) {
        SCOPED_TRACE(section);
        EXPECT_EQ(sectionLines(saved, section), sectionLines(original, section));
    }
    // Two empty lists would also be equal, so the size is pinned.
    EXPECT_EQ(sectionLines(saved, "ScriptN_Message").size(), 128u);

    // A message played now fails as a missing file always has, and the journal names it.
    rig.player.selectEntry(1);
    rig.player.pressPlay();
    EXPECT_EQ(rig.dialogs.ScriptedDialogs::texts("inform").back(), "Файл не существует");
    // Looks for the prefix "create ": no stream was even opened for the missing file.
    EXPECT_TRUE(std::none_of(rig.audio.log.begin(), rig.audio.log.end(),
                             [](const std::string& e) { return e.rfind("create ", 0) == 0; }));
    EXPECT_EQ(linesWith(rig.journalLines(), "Файл сообщения отсутствует: " + paths[1]), 1);

    // The share comes: the next look marks nothing, and each chosen message plays its file.
    fs::create_directory(folder.path() / "messages");
    for (const auto& path : paths)
        fs::copy_file(fs::path(kMessagesSource) / fs::path(path).filename(), folder.path() / path);
    rig.scheduler.advance(2000);
    EXPECT_EQ(rig.player.view().playlistMissing.get(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(tables.messageMissing.get(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(messageChoices(tables), choices);
    for (int message : chosen) {
        SCOPED_TRACE(message);
        rig.player.startScenarioMessage(message, 1);
        // Goes 10 ms past the delay, well inside the 1500 ms play, so the stream is still playing
        // when it is looked up.
        rig.scheduler.advance(rig.player.view().playDelaySeconds.get() * 1000 + 10);
        const StreamHandle playing = rig.audio.playing();
        ASSERT_NE(playing, 0u);
        EXPECT_EQ(rig.audio.streams.at(playing).path, paths[static_cast<std::size_t>(message)]);
        rig.player.stopForScenarioStop();
    }
    // The text has no path here, so it would match a line for any entry. The count staying at 1
    // shows that the plays just made added none.
    EXPECT_EQ(linesWith(rig.journalLines(), "Файл сообщения отсутствует"), 1);
}

} // namespace
} // namespace darvent

// The settings file bound to the subsystems' own models: every key of the layout has its
// owner, a save and a load reproduce every value, and the load's conversions reach the
// models as the operator's changes would.
#include <gtest/gtest.h>

#include "core/audio/message_player.h"
#include "core/audio/player_settings_keys.h"
#include "core/audio/sound_output_settings_keys.h"
#include "core/config/ini_document.h"
#include "core/config/settings_job.h"
#include "core/journal/event_journal.h"
#include "core/journal/journal_settings.h"
#include "core/journal/journal_settings_keys.h"
#include "core/link/link_settings_keys.h"
#include "core/modbus/modbus_settings_keys.h"
#include "core/scenario/scenario_settings_keys.h"
#include "core/scenario/scenarios.h"
#include "core/shell/shell_view.h"
#include "core/state/image_list.h"
#include "core/state/overview.h"
#include "core/state/state_settings_keys.h"
#include "core/state/system_state.h"
#include "core/station/shell_settings_keys.h"
#include "core/station/station_settings.h"
#include "fake_audio_backend.h"
#include "fake_journal_file_system.h"
#include "modbus_rig.h"
#include "scenario_fakes.h"
#include "settings_fakes.h"
#include "state_fakes.h"

namespace darvent {
namespace {

// Binds the models of all the subsystems to one settings registry and runs real save and load jobs
// over storage held in memory. BoundModels owns the models; its vary pushes new values in through
// the keys' load functions, written reads them back as text, and run does a whole job within one
// call. The binding tests compare such texts before and after a load, or edit one key of a saved
// file and look at the model it reaches. WiredStation puts StationSettings over the same models to
// test start, close and the changed-settings indicator; its loads are spread over time, so those
// tests advance the scheduler.
class NoMessageFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

// The message selectors of the scenario tables follow the playlist.
class TableSelectors : public MessageSelectors {
public:
    explicit TableSelectors(ScenarioTables& tables) : m_tables(tables) {}
    void setMessageCount(int count) override { m_tables.setMessageCount(count); }
    // The missing flags go together with the count, so flags of an old playlist cannot mark
    // entries of the next one.
    void clearMessages() override
    {
        m_tables.setMessageCount(0);
        m_tables.setMessageMissing({});
    }
    void setMissingMessages(const std::vector<bool>& missing) override { m_tables.setMessageMissing(missing); }

private:
    ScenarioTables& m_tables;
};

// Every subsystem model the settings file reaches, wired as the station wires them.
struct BoundModels {
    BoundModels()
    {
        // Attached before any entry is appended, so the tables' message count follows the playlist
        // from its first entry on.
        player.setMessageSelectors(&selectors);
        bindJournalSettings(registry, journalFrame);
        bindSystemState(registry, state);
        bindPlayer(registry, player);
        bindSoundOutput(registry, player.output());
        bindModbus(registry, *mb.mb);
        bindScenarios(registry, scenarios,
                      [this](int group, bool ticked) { mb.mb->relays().setActivated(group, ticked); });
        bindCommandImage(registry, image, mb.rig.link->view());
        bindMainWindow(registry, shell);
        // Unpaced, a job finishes inside start(). run() depends on this: its callback writes to a
        // local variable, which would be gone if the job ended later.
        job.setPaced(false);
    }

    bool run(SettingsJob::Kind kind, const std::string& path)
    {
        // Stays false if the job ends without calling back, so a job that never finished counts as
        // failed.
        bool ok = false;
        job.start(kind, path, [&](bool r) { ok = r; });
        return ok;
    }

    // Every key's stored text, as a save would write it.
    std::map<std::string, std::string> written() const
    {
        // Keys of the layout without a binding are left out. The set of keys is therefore the same
        // on each call, and maps taken at different moments can be compared key by key.
        std::map<std::string, std::string> out;
        for (const auto& k : settingKeys())
            if (const auto* b = registry.binding(k.key))
                out[k.key] = b->save();
        return out;
    }

    // Distinct valid values for every key, set through the keys' own load functions.
    void vary(int seed)
    {
        // A binding is driven by the first load function it has: text, then flag, then number. The
        // values depend on std::hash and so differ between standard libraries; tests should
        // compare them with each other and not with fixed numbers.
        for (const auto& k : settingKeys()) {
            const auto* b = registry.binding(k.key);
            if (!b)
                continue;
            // Consecutive seeds give every key a different value.
            const int h = static_cast<int>(std::hash<std::string>{}(k.key) % 1000) + seed;
            // Seeds 1 and 2 move h by one, which flips a flag's parity and changes any remainder
            // taken below. With a hash part of 119, h is 120 and then 121: the flag goes from true
            // to false, a plain number from 120 to 121.
            const std::string& key = k.key;
            if (b->loadText) {
                if (key.rfind("Name_", 0) == 0)
                    b->loadText("Зал " + std::to_string(h));
                else if (key == "SetTimeReCreateLogs_ch")
                    b->loadText(std::to_string(10 + seed % 10));
                else if (key == "SetTimeReCreateLogs_min")
                    b->loadText(std::to_string(20 + seed % 30));
                else if (key == "ScriptEdit_adr_ModBus")
                    b->loadText(std::to_string(10 + seed % 80));
                else
                    b->loadText(std::to_string(1 + h % 200)); // relay numbers
            } else if (b->loadFlag) {
                b->loadFlag(h % 2 == 0);
            } else if (b->loadNumber) {
                int v = h % 256;
                // Each range below stays within what its key accepts, because a value that the
                // load corrects would not come back as it was written. Retention ends at 90 days,
                // so h = 120 gives 1 + 120 % 90 = 31. The opacity starts at 155, since 100 is
                // converted on loading. The controller address starts at 1, since 0 means that it
                // is taken from the selector.
                if (key == "SetTimeDelLogs")
                    v = 1 + h % 90;
                else if (key == "trackbar1.position")
                    v = h % 21;
                else if (key == "SetPauseMessage" || key == "SetDelayPlay")
                    v = 1 + h % 10;
                else if (key == "TransparentForm2")
                    v = 155 + h % 101;
                else if (key == "ScriptSetBaudeRate")
                    v = h % 8;
                else if (key == "ScriptSourceOpov")
                    v = h % 10;
                else if (key == "ScriptSetPriorityScenaryi")
                    v = h % 6;
                else if (key.rfind("ScriptN_Message", 0) == 0)
                    v = h % 4 - 1; // the playlist holds three entries
                else if (key.rfind("ScriptCountPovt", 0) == 0)
                    v = h % 5;
                else if (key == keys::driveZB(100))
                    v = 1 + h % 9;
                b->loadNumber(v);
            }
        }
    }

    // The members are built in the order written, and many hold references to earlier ones. This
    // rig comes first because the scheduler, the image and the link used below all live in it.
    ModbusRig mb{false};
    ManualScheduler& scheduler = mb.rig.scheduler;
    CommandImage& image = mb.rig.link->image();
    FileDialogs dialogs;
    FakeClock clock;
    // System state.
    FakeStatusSource status;
    FixedAlertSource source{2};
    FakeSimulation simulation;
    HeldModbusInput modbusInput;
    FakeDkPass dkPass;
    Property<Caption> fault{Caption{kFaultCaption, colors::kRed, false}};
    Property<int> overviewImage{image_list::kNone};
    Property<bool> addressEnabled{true};
    // Takes the sources, properties and scheduler above by name, so they have to stay declared
    // before it.
    SystemState state{scheduler, image, status, StateInputs{source, simulation, modbusInput, dkPass},
                      StateOutputs{FaultSummaryView{fault, overviewImage}, addressEnabled,
                                   [this] { mb.rig.buttonRelease->start(); }}};
    // Scenarios.
    FakeScenarioInputs inputs;
    // The real player below owns the message timers; the scenarios' stand-in plays nothing
    // here and keeps its timers on a clock of its own.
    ManualScheduler standInTime;
    // The flag's value is of no use. Its initializer is a way to run createStationTimers() after
    // standInTime is built and before scenarioPlayer, which needs the timers, is constructed.
    bool standInTimers = (standInTime.createStationTimers(), true);
    FakeScenarioPlayer scenarioPlayer{standInTime};
    JournalRig scenarioJournal;
    Scenarios scenarios{scheduler, inputs, scenarioPlayer, scenarioJournal.events, image};
    // Player.
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    NoMessageFiles messageFiles;
    // Stands for the files on disk. The player and the settings job both ask this set, so erasing
    // a path makes the file missing for both at once.
    std::set<std::string> existing;
    // Declared after the scenarios, whose tables it refers to, and before the player that is given
    // its address, so it is destroyed after that player.
    TableSelectors selectors{scenarios.tables()};
    MessagePlayer player{PlayerEnvironment{scheduler, audio, dialogs, messageFiles,
                                           [this](const std::string& p) { return existing.count(p) != 0; },
                                           [](const std::string&) {}}};
    // Journal.
    FakeJournalFileSystem journalFiles;
    EventJournal journal{journalFiles, clock, dialogs, "/station"};
    JournalSettings journalFrame{journal, [this] { mb.rig.buttonRelease->start(); }};
    ShellView shell;

    // The bindings reach into the models above. Declared after them, the registry is destroyed
    // before them.
    SettingsRegistry registry;
    MemoryIniStorage storage;
    SettingsJob job{{scheduler, dialogs, storage, clock, RegionalFormats::russian(),
                     [this](const std::string& p) { return existing.count(p) != 0; }},
                    registry};
};

TEST(SettingsBindings, EveryKeyHasItsOwner)
{
    BoundModels m;
    // Comparing with an empty list, and not testing a size, makes a failure print the names of the
    // keys without an owner.
    EXPECT_EQ(m.registry.unboundKeys(), std::vector<std::string>{});
}

TEST(SettingsBindings, RoundTripReproducesEveryValueOfEverySubsystem)
{
    BoundModels m;
    m.existing = {"/msg/Пожар.mp3", "/msg/Эвакуация.mp3", "/msg/Отбой.mp3"};
    for (const auto& p : {"/msg/Пожар.mp3", "/msg/Эвакуация.mp3", "/msg/Отбой.mp3"})
        m.player.appendPlaylistEntry(p);
    m.shell.caption.set("Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.1]");
    m.vary(1);
    const auto before = m.written();
    // Guards the loops below: if bindings were lost, fewer keys would be compared and the test
    // could still pass.
    ASSERT_EQ(before.size(), 1712u - 3u); // all but Count and the moment of the save
    ASSERT_TRUE(m.run(SettingsJob::Kind::Save, "/station/Config.ini"));

    // Every value changes, then the file brings it back.
    m.player.clearPlaylist();
    for (const auto& p : {"/msg/Отбой.mp3", "/msg/Пожар.mp3", "/msg/Эвакуация.mp3"})
        m.player.appendPlaylistEntry(p);
    m.vary(2);
    const auto changed = m.written();
    // Without this check a load that did nothing could pass, as a value that had never changed
    // would look restored. The two keys left out are not required to differ.
    for (const auto& [key, value] : before) {
        if (key != "Form caption" && key != "TransparentForm1") {
            EXPECT_NE(changed.at(key), value) << key << " did not change before the load";
        }
    }
    ASSERT_TRUE(m.run(SettingsJob::Kind::Load, "/station/Config.ini"))
        << (m.dialogs.shown.empty() ? "" : m.dialogs.shown.back().text);
    const auto after = m.written();
    int differing = 0;
    for (const auto& [key, value] : before) {
        // This entry reads 0 after a load whatever was saved, so it is checked apart from the
        // values that must return.
        if (key == "DriveZB98") {
            EXPECT_EQ(after.at(key), "0");
            continue;
        }
        if (after.at(key) != value) {
            ++differing;
            ADD_FAILURE() << key << ": " << value << " came back as " << after.at(key);
        }
    }
    EXPECT_EQ(differing, 0);
    // The paths are back in the saved order, and the tables heard of all three through the
    // selectors.
    EXPECT_EQ(m.player.playlistPaths(),
              (std::vector<std::string>{"/msg/Пожар.mp3", "/msg/Эвакуация.mp3", "/msg/Отбой.mp3"}));
    EXPECT_EQ(m.scenarios.tables().messageCount.get(), 3);
}

TEST(SettingsBindings, LoadCasesReachTheModels)
{
    BoundModels m;
    m.existing = {"/msg/a.mp3", "/msg/b.mp3", "/msg/c.mp3"};
    for (const auto& p : m.existing)
        m.player.appendPlaylistEntry(p);
    m.vary(3);
    ASSERT_TRUE(m.run(SettingsJob::Kind::Save, "/saved.ini"));
    // A copy of the file's text, so that later jobs on the same storage cannot alter the base of
    // the cases.
    const std::string saved = m.storage.files["/saved.ini"];

    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::function<void(BoundModels&)> check;
    };
    const Case cases[] = {
        {"retention beyond the bar", "TimeDelLogs", "SetTimeDelLogs", "120",
         [](BoundModels& s) {
             // 120 is cut to the bar's end at 90, and the caption must show the corrected number,
             // not the stored one.
             EXPECT_EQ(s.journalFrame.view().retentionDaysPosition.get(), 90);
             EXPECT_EQ(s.journalFrame.view().retentionCaption.get(), "Время хранения записей журнала, в днях = 90");
         }},
        {"block window opacity 200", "TransparentForm", "TransparentForm2", "200",
         [](BoundModels& s) {
             // Transparency is the complement of opacity: 255 - 200 = 55.
             EXPECT_EQ(s.state.blockStatus().view().blockStatusTransparency.get(), 55);
             EXPECT_EQ(s.state.blockStatus().view().opacity.get(), 200);
         }},
        {"block window opacity 100", "TransparentForm", "TransparentForm2", "100",
         [](BoundModels& s) {
             // The reverse of the case above: the stored 100 becomes the transparency, and the
             // opacity is 255 - 100 = 155.
             EXPECT_EQ(s.state.blockStatus().view().blockStatusTransparency.get(), 100);
             EXPECT_EQ(s.state.blockStatus().view().opacity.get(), 155);
         }},
        {"controller address from the selector", "DriveZB", "DriveZB100", "0",
         [](BoundModels& s) { EXPECT_EQ(s.image.value(100), s.mb.rig.link->view().controllerAddressItem.get() + 1); }},
        {"controller address to the selector", "DriveZB", "DriveZB100", "5",
         [](BoundModels& s) {
             // The selector's items count from 0 and addresses from 1, so address 5 is item 4.
             EXPECT_EQ(s.mb.rig.link->view().controllerAddressItem.get(), 4);
             EXPECT_EQ(s.image.value(100), 5);
         }},
        {"command entry keeps its low 8 bits", "DriveZB", "DriveZB7", "-1",
         [](BoundModels& s) { EXPECT_EQ(s.image.value(7), 255); }},
        {"pause beyond the bar", "PauseMessage", "SetPauseMessage", "25",
         [](BoundModels& s) {
             // 25 s is cut to 10 s, and the player's timer must follow the corrected value: 10 *
             // 1000 ms.
             EXPECT_EQ(s.player.view().messagePauseSeconds.get(), 10);
             EXPECT_EQ(s.scheduler.timer(StationTimer::MessagePause).interval(), 10000);
         }},
        {"message beyond the playlist", "ScriptN_Message", "ScriptN_Message1_1", "7",
         [](BoundModels& s) { EXPECT_EQ(s.scenarios.tables().table(Source::DK).group(1).step(1).message.get(), -1); }},
    };
    for (const auto& c : cases) {
        // Each case edits a fresh parse of the saved text, so one key differs from the base and
        // the edits of earlier cases do not add up.
        auto doc = IniDocument::parse(saved);
        doc.write(c.section, c.key, c.value);
        m.storage.files["/case.ini"] = doc.serialize();
        // A known start for the address cases: for address 5 the load has to move the selector
        // from item 2 to item 4, so a selector left alone would be noticed.
        m.mb.rig.link->view().controllerAddressItem.set(2);
        m.dialogs.shown.clear();
        ASSERT_TRUE(m.run(SettingsJob::Kind::Load, "/case.ini")) << c.name;
        c.check(m);
    }
}

// A message file missing at the load (a share not yet mounted) keeps its entry, so the numbers
// after it and every choice of it stay; the next save writes the file's entries and choices back.
TEST(SettingsBindings, PlaylistWithAMissingSecondFileKeepsItsEntryAndEveryChoice)
{
    BoundModels m;
    m.existing = {"/msg/a.mp3", "/msg/b.mp3", "/msg/c.mp3"};
    for (const auto& p : {"/msg/a.mp3", "/msg/b.mp3", "/msg/c.mp3"})
        m.player.appendPlaylistEntry(p);
    auto& dk = m.scenarios.tables().table(Source::DK).group(1);
    auto& kc = m.scenarios.tables().table(Source::KC).group(9);
    dk.step(1).message.set(1); // the missing one
    dk.step(2).message.set(2); // the one after it
    kc.step(4).message.set(0);
    ASSERT_TRUE(m.run(SettingsJob::Kind::Save, "/saved.ini")) << m.dialogs.shown.back().text;
    // Removed after the save, so the file still lists b.mp3 while the load no longer finds it.
    m.existing.erase("/msg/b.mp3");
    ASSERT_TRUE(m.run(SettingsJob::Kind::Load, "/saved.ini"));
    EXPECT_EQ(m.dialogs.texts(DialogIcon::None), std::vector<std::string>{"Файл \"b.mp3\" отсутствует!"});
    EXPECT_EQ(m.player.view().playlistLines.get(),
              (std::vector<std::string>{"1 - a.mp3", "2 - b.mp3 (отсутствует)", "3 - c.mp3"}));
    // The player's flags and the tables' flags are checked separately, as the second set arrives
    // through the selectors.
    EXPECT_EQ(m.player.view().playlistMissing.get(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(m.scenarios.tables().messageCount.get(), 3);
    EXPECT_EQ(m.scenarios.tables().messageMissing.get(), (std::vector<bool>{false, true, false}));
    // Choices are stored as positions. Had the load dropped entry 1, c.mp3 would have moved from 2
    // to 1, and step 1 would have named the wrong message.
    EXPECT_EQ(dk.step(1).message.get(), 1);
    EXPECT_EQ(dk.step(2).message.get(), 2);
    EXPECT_EQ(kc.step(4).message.get(), 0);
    EXPECT_EQ(m.player.view().playlistSelection.get(), 0);

    ASSERT_TRUE(m.run(SettingsJob::Kind::Save, "/again.ini"));
    const IniDocument first = IniDocument::parse(m.storage.files["/saved.ini"]);
    const IniDocument again = IniDocument::parse(m.storage.files["/again.ini"]);
    for (const char* section : {"ItemsCount", "PlayList", "ScriptN_Message"}) {
        SCOPED_TRACE(section);
        // With equal key lists, the loop over the first file's keys covers the second file too; a
        // key lost or added on the way fails here.
        EXPECT_EQ(again.keyNames(section), first.keyNames(section));
        for (const auto& key : first.keyNames(section))
            EXPECT_EQ(again.value(section, key), first.value(section, key)) << key;
    }
}

TEST(SettingsBindings, TheDemoStationSettingsLoad)
{
    BoundModels m;
    const std::string demo = std::string(DARVENT_TEST_DATA) + "/../../data/demo/Config.ini";
    m.storage.files["/demo/Config.ini"] = readBytes(demo);
    // Stops with a clear cause if the demo file could not be read, before the load is blamed for
    // it.
    ASSERT_FALSE(m.storage.files["/demo/Config.ini"].empty());
    // These are relative paths, as the player is given them by the demo file; a path that did not
    // match would count as missing and bring up a message.
    m.existing = {"messages/Пожарная тревога.mp3", "messages/Отбой тревоги.mp3", "messages/Проверка системы.mp3"};
    ASSERT_TRUE(m.run(SettingsJob::Kind::Load, "/demo/Config.ini"))
        << (m.dialogs.shown.empty() ? "" : m.dialogs.shown.back().text);
    EXPECT_TRUE(m.dialogs.shown.empty());
    // The simulated installation: blocks 1 ... 8 and consoles 1 and 2, named and monitored.
    for (int n = 1; n <= 64; ++n)
        EXPECT_EQ(m.state.panels().block(n).monitored.get(), n <= 8) << n;
    EXPECT_EQ(m.state.panels().block(1).name.get(), "Вестибюль");
    EXPECT_EQ(m.state.panels().console(1).name.get(), "Пост охраны");
    EXPECT_TRUE(m.state.panels().console(2).monitored.get());
    EXPECT_EQ(m.player.playlistPaths().size(), 3u);
    // A paging console is selected, so a scenario run can start.
    EXPECT_EQ(m.scenarios.view().alertSourceIndex.get(), 1);
    EXPECT_TRUE(m.scenarios.view().startStopScen.get().enabled);
    const auto& dk = m.scenarios.tables().table(Source::DK).group(1);
    EXPECT_TRUE(dk.enabled.get());
    EXPECT_EQ(dk.step(1).message.get(), 0);
    EXPECT_TRUE(m.scenarios.tables().table(Source::KC).group(9).enabled.get());
    EXPECT_TRUE(m.scenarios.tables().table(Source::MB).group(2).enabled.get());
    EXPECT_EQ(m.image.value(100), 9);
}

// The settings file as the station holds it, over the same models.
struct WiredStation {
    BoundModels m;
    // Works on the storage of m, so a test can place a file before the start and read what was
    // saved afterwards.
    StationSettings settings{
        StationSettingsEnvironment{m.scheduler, m.dialogs, m.clock, RegionalFormats::russian(), "/station", "/station",
                                   [this](const std::string& p) { return m.existing.count(p) != 0; },
                                   [this] { ++released; }, &m.storage},
        SettingsModels{m.journalFrame, m.state, m.player, *m.mb.mb, m.scenarios, *m.mb.rig.link, m.shell}};
    int released = 0;
};

TEST(StationSettings, StartWithoutConfigAppliesTheFormDefaults)
{
    WiredStation w;
    w.settings.windowCreated();
    EXPECT_EQ(w.settings.tab().settingsFileNameText.get(), "Имя файла настроек: ...");
    // The second round shows that the missing-file message comes once, at the first activation,
    // and is not repeated when the window is activated again.
    for (int activation = 0; activation < 2; ++activation) {
        w.settings.firstActivation();
        w.settings.activated();
    }
    EXPECT_EQ(
        w.m.dialogs.texts(DialogIcon::None),
        std::vector<std::string>{"Файл конфигурации не найден!\nНастройка программы будет выполнена по умолчанию."});
    EXPECT_EQ(w.m.player.view().delayCaption.get(), "Задержка воспроизведения сообщ. = 2 с.");
    // The caption and the timer are set from one default and must agree: 2 s is 2000 ms, and the
    // pause of 1 s below is 1000 ms.
    EXPECT_EQ(w.m.scheduler.timer(StationTimer::MessageDelay).interval(), 2000);
    EXPECT_EQ(w.m.player.view().pauseCaption.get(), "Пауза между повторами сообщ. = 1 с.");
    EXPECT_EQ(w.m.scheduler.timer(StationTimer::MessagePause).interval(), 1000);
    // The name is set although no such file exists yet, which gives the save at closing its
    // target.
    EXPECT_EQ(w.settings.current(), "/station/Config.ini");
    // The close question creates the file where the program lives.
    w.m.dialogs.answer = Answer::Yes;
    w.settings.closeQuestion();
    EXPECT_TRUE(w.m.storage.exists("/station/Config.ini"));
}

TEST(StationSettings, IndicatorFollowsTheElevenValuesOnly)
{
    WiredStation w;
    w.settings.windowCreated();
    w.settings.firstActivation();
    // No file is stored, so the values the indicator compares with are the defaults applied here.
    w.settings.activated();
    struct Change {
        const char* what;
        std::function<void(BoundModels&)> there;
        std::function<void(BoundModels&)> back;
        // True if the change must show on the tab. Four rows are of the kind that counts; the
        // device name and the volume are saved as well but leave the tab as it is.
        bool counts;
    };
    // Each "back" must restore the default exactly, such as 30 days or address "02". Otherwise the
    // image would stay at 2, and the rows after it would start from a changed state.
    const Change changes[] = {
        {"pause", [](BoundModels& s) { s.player.setMessagePause(5); },
         [](BoundModels& s) { s.player.setMessagePause(1); }, true},
        {"retention", [](BoundModels& s) { s.journalFrame.setRetentionDays(10); },
         [](BoundModels& s) { s.journalFrame.setRetentionDays(30); }, true},
        {"ModBus address", [](BoundModels& s) { s.mb.mb->settings().changeAddress("07"); },
         [](BoundModels& s) { s.mb.mb->settings().changeAddress("02"); }, true},
        {"controller address", [](BoundModels& s) { s.mb.rig.link->view().controllerAddressItem.set(3); },
         [](BoundModels& s) { s.mb.rig.link->view().controllerAddressItem.set(8); }, true},
        {"device name", [](BoundModels& s) { s.state.panels().block(3).name.set("Склад"); },
         [](BoundModels& s) { s.state.panels().block(3).name.set("ZB3"); }, false},
        {"volume", [](BoundModels& s) { s.player.setVolumePosition(17); },
         [](BoundModels& s) { s.player.setVolumePosition(10); }, false},
    };
    for (const auto& c : changes) {
        c.there(w.m);
        // The indicator is brought up to date by the tick, so a change has to be followed by one
        // before the image is read.
        w.settings.housekeepingTick();
        // Image 2 stands for settings that differ from the snapshot and 4 for settings that match
        // it.
        EXPECT_EQ(w.settings.tab().tabImage.get(), c.counts ? 2 : 4) << c.what;
        c.back(w.m);
        w.settings.housekeepingTick();
        EXPECT_EQ(w.settings.tab().tabImage.get(), 4) << c.what;
    }
}

TEST(StationSettings, StartWithTheDemoSettings)
{
    WiredStation w;
    // Stored before windowCreated(), which already shows the file's name and time.
    w.m.storage.files["/station/Config.ini"] =
        readBytes(std::string(DARVENT_TEST_DATA) + "/../../data/demo/Config.ini");
    w.m.existing = {"messages/Пожарная тревога.mp3", "messages/Отбой тревоги.mp3", "messages/Проверка системы.mp3"};
    w.settings.windowCreated();
    EXPECT_EQ(w.settings.tab().settingsFileNameText.get(),
              "Имя файла настройки: Config.ini   [ дата-время создания: 13.12.2026 - 12:00:00 ]");
    w.settings.firstActivation();
    w.settings.activated();
    // The load has begun but needs scheduler time to go on, hence the visible progress and the
    // loop below.
    EXPECT_TRUE(w.settings.progress().visible.get());
    // Limited to 100 rounds of 100 ms, so a job that never ends fails the next check and does not
    // hang the test.
    for (int i = 0; i < 100 && w.settings.job().busy(); ++i)
        w.m.scheduler.advance(100);
    EXPECT_FALSE(w.settings.job().busy());
    EXPECT_FALSE(w.settings.progress().visible.get());
    EXPECT_EQ(w.m.state.panels().block(5).name.get(), "Зал заседаний");
    EXPECT_EQ(w.m.player.view().playlistLines.get().size(), 3u);
    w.settings.housekeepingTick();
    EXPECT_EQ(w.settings.tab().tabImage.get(), 4);
}

TEST(StationSettings, AsTheLifeCyclesSettingsFile)
{
    WiredStation w;
    // Used through the interface for setting the name, saving and loading; the station's own type
    // is needed just for the job and the tab.
    SettingsFile& file = w.settings;
    file.setCurrent("/station/Другой.ini");
    EXPECT_EQ(file.current(), "/station/Другой.ini");
    w.m.journalFrame.setRetentionDays(45);
    file.save(); // at once: the window is closing
    // Unlike the load below, this save leaves nothing to the scheduler, which would no longer run
    // once the window is closed.
    EXPECT_FALSE(w.settings.job().busy());
    EXPECT_EQ(IniDocument::parse(w.m.storage.files["/station/Другой.ini"]).value("TimeDelLogs", "SetTimeDelLogs"),
              "45");
    // Moved away from the saved 45, so the final 45 can come from the file alone.
    w.m.journalFrame.setRetentionDays(3);
    // A list and not a flag: it would show a callback made twice as well as one made too early.
    std::vector<bool> ends;
    file.load([&](bool ok) { ends.push_back(ok); });
    EXPECT_TRUE(w.settings.job().busy());
    for (int i = 0; i < 100 && w.settings.job().busy(); ++i) {
        EXPECT_TRUE(ends.empty()); // told at the load's end, not before
        w.m.scheduler.advance(100);
    }
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_EQ(w.m.journalFrame.view().retentionDaysPosition.get(), 45);
    w.settings.housekeepingTick();
    EXPECT_EQ(w.settings.tab().tabImage.get(), 4); // the snapshot follows the load
}

} // namespace
} // namespace darvent

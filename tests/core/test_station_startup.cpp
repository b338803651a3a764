// The station's start-up with its real settings job, journal and player on virtual time:
// what the first activation runs before the settings load ends, what waits for its end,
// what a failed load leaves behind, and when the unattended start arms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/audio/message_player.h"
#include "core/common/calendar.h"
#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/station/station_settings.h"
#include "core/journal/event_journal.h"
#include "core/station/station_assembly.h"
#include "core/timing/timer_table.h"
#include "fake_audio_backend.h"
#include "fake_journal_file_system.h"
#include "settings_fakes.h"
#include "support/fake_adapter_driver.h"
#include "support/fake_adapter_role_memory.h"
#include "support/station_fakes.h"

namespace darvent {
namespace {

constexpr const char* kConfig = "/station/Config.ini";
constexpr const char* kJournals = "/station/Logs Recording";

class NoMessageFiles : public MessageFileDialog {
public:
    std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
    {
        return {};
    }
};

std::string demoConfig() { return readBytes(std::string(DARVENT_TEST_DATA) + "/../../data/demo/Config.ini"); }

// The demo settings with one key changed.
std::string demoConfigWith(const std::string& section, const std::string& key, const std::string& value)
{
    IniDocument doc = IniDocument::parse(demoConfig());
    doc.write(section, key, value);
    return doc.serialize();
}

// The demo settings without one key line, as a hand-edited file may be.
std::string demoConfigWithout(const std::string& key)
{
    std::string bytes = demoConfig();
    const auto at = bytes.find("\n" + key + "=");
    if (at != std::string::npos)
        bytes.erase(at + 1, bytes.find('\n', at + 1) - at);
    return bytes;
}

// A whole station as the entry point composes it, on virtual time and in-memory files.
struct StartupRig {
    StartupRig() { journalFiles.writeTime = clock.time; }

    bool fileExists(const std::string& path) const { return storage.exists(path); }

    // Virtual time goes on in receive-poll steps until the settings job is over.
    template <class EachStep>
    int runLoad(EachStep each)
    {
        int steps = 0;
        while (settings.job().busy() && steps < 10'000) {
            scheduler.advance(10);
            ++steps;
            each();
        }
        return steps;
    }

    bool journalThere(const std::string& name) const
    {
        return journalFiles.files.count(std::string(kJournals) + "/" + name) != 0;
    }

    ManualScheduler scheduler;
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
    FakeAdapterRoleMemory roles;
    CountingRearm* rearm = nullptr;
    StationAssembly assembly{StationBackends{scheduler,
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
                                             [this](std::function<void()>) {
                                                 auto made = std::make_unique<CountingRearm>();
                                                 rearm = made.get();
                                                 return made;
                                             },
                                             [this](const std::string& p) { return fileExists(p); },
                                             [](int) {},
                                             [] {},
                                             "/station",
                                             "1.0.0.12",
                                             ",",
                                             &storage,
                                             nullptr,
                                             &roles}};
    Station& station = assembly.station();
    MessagePlayer& player = assembly.player();
    EventJournal& journal = assembly.journal();
    StationSettings& settings = assembly.settings();
};

// Journals last written this many days before the clock's moment.
void putJournal(StartupRig& rig, const std::string& name, int daysOld)
{
    rig.journalFiles.directories.insert(kJournals);
    FakeJournalFileSystem::File file;
    file.bytes = "[old line]\r\n";
    file.lastWrite = calendar::addMilliseconds(rig.clock.time, -daysOld * calendar::kDayMs);
    rig.journalFiles.files[std::string(kJournals) + "/" + name] = file;
}

std::size_t controllerBytesWritten(const FakeAdapterDriver& driver)
{
    std::size_t n = 0;
    for (const auto& [handle, chunks] : driver.writes)
        for (const auto& chunk : chunks)
            n += chunk.size();
    return n;
}

TEST(StationStartup, WhatFollowsTheFirstLoadWaitsForItsEndWhileTheLoadKeepsItsPace)
{
    StartupRig rig;
    rig.driver.adapters = {{"KC-5120 line"}, {"RS-485 line"}};
    rig.storage.files[kConfig] = demoConfigWith("TimeDelLogs", "SetTimeDelLogs", "90");
    for (int days : {31, 45, 89, 91})
        putJournal(rig, std::to_string(days) + ".log", days);

    ASSERT_TRUE(rig.station.create());
    const std::size_t writtenAtCreation = controllerBytesWritten(rig.driver);
    rig.station.activate(1280);
    ASSERT_TRUE(rig.settings.job().busy());
    // A box of the load handing activation back runs no activation steps of its own.
    rig.station.activate(1280);

    bool progressShown = false;
    const int steps = rig.runLoad([&] {
        if (!rig.settings.job().busy())
            return;
        progressShown = progressShown || rig.settings.progress().visible.get();
        // Before the load's end: the clean-up has not run with the default 30 days, and no
        // command entry made from unloaded settings reaches the controller.
        ASSERT_TRUE(rig.journalThere("31.log"));
        ASSERT_TRUE(rig.journalThere("91.log"));
        ASSERT_EQ(controllerBytesWritten(rig.driver), writtenAtCreation);
        ASSERT_FALSE(rig.scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
        ASSERT_FALSE(rig.scheduler.timer(StationTimer::Housekeeping).enabled());
        ASSERT_FALSE(rig.station.firstActivationDone());
        ASSERT_EQ(rig.help.shows, 0);
    });
    ASSERT_FALSE(rig.settings.job().busy());
    // Paced: the load took many receive polls and showed its progress meanwhile.
    EXPECT_GT(steps, 10);
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(rig.dialogs.texts(DialogIcon::Error).empty());

    // Then the rest of the activation ran once, with the loaded 90 days.
    EXPECT_TRUE(rig.station.firstActivationDone());
    EXPECT_FALSE(rig.station.settingsLoadFailed());
    EXPECT_TRUE(rig.journalThere("31.log"));
    EXPECT_TRUE(rig.journalThere("45.log"));
    EXPECT_TRUE(rig.journalThere("89.log"));
    EXPECT_FALSE(rig.journalThere("91.log"));
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::Housekeeping).enabled());
    EXPECT_EQ(rig.help.shows, 1);
    EXPECT_EQ(rig.rearm->starts, 1);
    EXPECT_EQ(rig.settings.tab().tabImage.get(), 4); // the snapshot is of the loaded values
    rig.scheduler.advance(1000);
    EXPECT_GT(controllerBytesWritten(rig.driver), writtenAtCreation);
}

// A save that fails on closing asks what to do; each answer does what it says, and only
// "Отмена" keeps the station running.
TEST(StationStartup, FailedSaveOnClosingRetriesClosesWithoutSavingOrStays)
{
    struct Case {
        const char* name;
        int failingWrites; // replaces of the file that fail before one goes through
        std::vector<FailedSaveAnswer> answers;
        bool closes;
        bool saved;
        std::size_t questions;
    };
    const Case cases[] = {
        {"the save goes through", 0, {}, true, true, 0},
        {"Повторить, then it goes through", 1, {FailedSaveAnswer::Retry}, true, true, 1},
        {"Повторить twice", 2, {FailedSaveAnswer::Retry, FailedSaveAnswer::Retry}, true, true, 2},
        {"Закрыть без сохранения", 1000, {FailedSaveAnswer::CloseWithoutSaving}, true, false, 1},
        {"Отмена", 1000, {FailedSaveAnswer::Cancel}, false, false, 1},
        {"Повторить, then Отмена", 1000, {FailedSaveAnswer::Retry, FailedSaveAnswer::Cancel}, false, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRig rig;
        const std::string stored = demoConfig();
        rig.storage.files[kConfig] = stored;
        ASSERT_TRUE(rig.station.create());
        rig.station.activate(1280);
        rig.runLoad([] {});
        ASSERT_FALSE(rig.station.settingsLoadFailed());
        rig.player.setMessagePause(rig.player.view().messagePauseSeconds.get() == 3 ? 4 : 3);
        const int releasesBefore = rig.audio.releases;

        rig.storage.failNextReplaces = c.failingWrites;
        rig.dialogs.answer = Answer::Yes;
        rig.dialogs.failedSaveAnswers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(rig.station.close(), c.closes);

        const auto questions = rig.dialogs.ScriptedDialogs::texts("failed-save");
        ASSERT_EQ(questions.size(), c.questions);
        for (const std::string& q : questions)
            EXPECT_EQ(q, failedSaveOnCloseMessage("Не удалось сохранить настройки в файл /station/Config.ini: нет "
                                                  "места на диске."));
        EXPECT_EQ(rig.storage.files[kConfig] != stored, c.saved);
        // The station ends only when the window closes.
        EXPECT_EQ(rig.audio.releases > releasesBefore, c.closes);
        if (!c.closes) {
            // Still running: a later close whose save goes through ends it with the changes kept.
            rig.storage.failNextReplaces = 0;
            EXPECT_TRUE(rig.station.close());
            EXPECT_NE(rig.storage.files[kConfig], stored);
            EXPECT_GT(rig.audio.releases, releasesBefore);
        }
    }
}

// The status strip says that the settings come from a load that stopped, until a load or a
// save goes through.
TEST(StationStartup, IncompleteLoadCaptionStaysUntilALoadOrASaveGoesThrough)
{
    for (const bool mendBySave : {true, false}) {
        SCOPED_TRACE(mendBySave ? "save" : "load");
        StartupRig rig;
        rig.storage.files[kConfig] = demoConfigWithout("Control_ZB7");
        EXPECT_FALSE(rig.station.shell().settingsLoadCaption.get().visible);
        ASSERT_TRUE(rig.station.create());
        rig.station.activate(1280);
        rig.runLoad([] {});
        const Caption failed = rig.station.shell().settingsLoadCaption.get();
        EXPECT_TRUE(failed.visible);
        EXPECT_EQ(failed.text, "Настройки загружены не полностью: Config.ini, [Control], Control_ZB7");
        EXPECT_EQ(failed.color, colors::kRed);

        // A save that fails leaves it.
        rig.storage.failNextReplaces = 1;
        rig.dialogs.saveChoice = kConfig;
        rig.settings.tab().savePressed();
        rig.runLoad([] {});
        EXPECT_TRUE(rig.station.shell().settingsLoadCaption.get().visible);

        if (mendBySave) {
            rig.settings.tab().savePressed();
        } else {
            rig.storage.files["/station/Good.ini"] = demoConfig();
            rig.dialogs.openChoice = "/station/Good.ini";
            rig.settings.tab().loadPressed();
        }
        rig.runLoad([] {});
        EXPECT_FALSE(rig.station.shell().settingsLoadCaption.get().visible);

        // A later load that stops shows it again, naming the new place.
        rig.storage.files["/station/Bad.ini"] = demoConfigWith("TimeDelLogs", "SetTimeDelLogs", "много");
        rig.dialogs.openChoice = "/station/Bad.ini";
        rig.settings.tab().loadPressed();
        rig.runLoad([] {});
        EXPECT_EQ(rig.station.shell().settingsLoadCaption.get().text,
                  "Настройки загружены не полностью: Bad.ini, [TimeDelLogs], SetTimeDelLogs");
        EXPECT_TRUE(rig.station.shell().settingsLoadCaption.get().visible);
    }
}

TEST(StationStartup, FailedLoadCompletesStartUpOnceAndItsFileIsKeptBeforeASaveReplacesIt)
{
    StartupRig rig;
    const std::string stored = demoConfigWithout("Control_ZB7");
    rig.storage.files[kConfig] = stored;
    ASSERT_TRUE(rig.station.create());
    rig.station.activate(1280);
    rig.runLoad([] {});

    // The conversion error as it always read, then where it is.
    const auto errors = rig.dialogs.texts(DialogIcon::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'Ошибка чтения' is not a valid boolean value\n\nВ секции [Control] нет ключа "
                         "Control_ZB7.\n\nФайл: /station/Config.ini\nСекция [Control], ключ Control_ZB7");
    // Start-up completes all the same, once.
    EXPECT_TRUE(rig.station.firstActivationDone());
    EXPECT_TRUE(rig.station.settingsLoadFailed());
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
    EXPECT_TRUE(rig.scheduler.timer(StationTimer::Housekeeping).enabled());
    rig.station.activate(1280);
    EXPECT_FALSE(rig.settings.job().busy());
    EXPECT_EQ(rig.dialogs.texts(DialogIcon::Error).size(), 1u);

    // The unattended start refuses, naming the file.
    std::string reason;
    EXPECT_FALSE(rig.station.startScenariosUnattended(reason));
    EXPECT_NE(reason.find("/station/Config.ini failed to load"), std::string::npos) << reason;
    EXPECT_FALSE(rig.station.runFlags().active);

    // "Yes" to the close question: the old bytes go to Config.ini.bak first, and the box says so.
    rig.dialogs.answer = Answer::Yes;
    rig.station.close();
    ASSERT_EQ(rig.storage.files.count("/station/Config.ini.bak"), 1u);
    EXPECT_EQ(rig.storage.files["/station/Config.ini.bak"], stored);
    EXPECT_NE(rig.storage.files[kConfig], stored);
    const auto waits = rig.dialogs.ScriptedDialogs::texts("wait");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.back(), "Настройки из файла Config.ini были загружены не полностью. Прежнее содержимое файла "
                            "сохранено в Config.ini.bak.");
}

// A journal that cannot be written is on the status strip from the start for as long as it
// lasts; the housekeeping tick puts its lines in the file once one can be made.
TEST(StationStartup, JournalThatCannotBeWrittenIsOnTheStatusStripUntilATickWritesItsLines)
{
    StartupRig rig;
    rig.storage.files[kConfig] = demoConfig();
    rig.journalFiles.createError = FakeJournalFileSystem::noSpace();
    ASSERT_TRUE(rig.station.create());
    EXPECT_EQ(rig.station.shell().journalWriteCaption.get(),
              (Caption{"Журнал не записывается: нет места на диске", colors::kRed, true}));
    rig.station.activate(1280);
    rig.runLoad([] {});
    ASSERT_TRUE(rig.scheduler.timer(StationTimer::Housekeeping).enabled());
    rig.scheduler.advance(300);
    EXPECT_TRUE(rig.station.shell().journalWriteCaption.get().visible);
    EXPECT_TRUE(rig.journalFiles.files.empty());

    rig.journalFiles.createError.reset();
    rig.scheduler.advance(100);
    EXPECT_FALSE(rig.station.shell().journalWriteCaption.get().visible);
    ASSERT_EQ(rig.journalFiles.files.size(), 1u);
    EXPECT_NE(rig.journalFiles.files.begin()->second.bytes.find(cp1251::fromUtf8("Журнал не записывался с ")),
              std::string::npos);
}

// One rule for the unattended start, whichever way the settings came; every refusal says why.
TEST(StationStartup, UnattendedStartArmsOrSaysWhy)
{
    struct Case {
        const char* what;
        std::optional<std::string> config;
        bool arms;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"\"откл\" stored", demoConfigWith("ScriptSourceOpov", "ScriptSourceOpov", "0"), false, "switched off"},
        {"no console stored (-1)", demoConfigWith("ScriptSourceOpov", "ScriptSourceOpov", "-1"), true, ""},
        {"console 1 stored", demoConfig(), true, ""},
        {"failed load", demoConfigWithout("Control_ZB7"), false, "failed to load"},
        {"no Config.ini", std::nullopt, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartupRig rig;
        if (c.config)
            rig.storage.files[kConfig] = *c.config;
        ASSERT_TRUE(rig.station.create());
        rig.station.activate(1280);
        std::string early;
        if (c.config) {
            EXPECT_FALSE(rig.station.startScenariosUnattended(early)); // not before the load's end
            EXPECT_NE(early.find("start-up has not completed"), std::string::npos) << early;
        }
        rig.runLoad([] {});
        std::string reason;
        EXPECT_EQ(rig.station.startScenariosUnattended(reason), c.arms) << reason;
        EXPECT_EQ(rig.station.runFlags().active, c.arms);
        if (c.arms)
            EXPECT_TRUE(reason.empty()) << reason;
        else
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
    }
}

TEST(StationStartup, StoredModbusSpeedIsTheOpenLinesSpeedAfterTheLoad)
{
    StartupRig rig;
    rig.driver.adapters = {{"KC-5120 line"}, {"RS-485 line"}};
    rig.storage.files[kConfig] = demoConfigWith("ScriptSetBaudeRate", "ScriptSetBaudeRate", "3"); // 19200
    ASSERT_TRUE(rig.station.create());
    ASSERT_TRUE(rig.station.link().modbusOpen());
    rig.station.activate(1280);
    rig.runLoad([] {});
    const auto& divisors = rig.driver.divisors[rig.driver.idOf(rig.station.link().adapters().modbusLine())];
    ASSERT_FALSE(divisors.empty());
    EXPECT_EQ(divisors.back(), 156); // 3 MHz / 156 = 19231 baud
}

// The role memory handed to the assembly is the one the link remembers its adapters in.
TEST(StationStartup, AdaptersOpenedAtStartAreRememberedInTheStationsMemory)
{
    StartupRig rig;
    EXPECT_EQ(rig.roles.loads, 1);
    rig.driver.adapters = {{"Cable", std::nullopt, 0, "A"}, {"Cable", std::nullopt, 0, "B"}};
    ASSERT_TRUE(rig.station.create());
    ASSERT_TRUE(rig.station.link().modbusOpen());
    ASSERT_FALSE(rig.roles.saves.empty());
    EXPECT_EQ(rig.roles.saves.back(), (RememberedRoles{"A", "B"}));
    EXPECT_EQ(rig.station.link().discovery().remembered(), (RememberedRoles{"A", "B"}));
}

} // namespace
} // namespace darvent

namespace darvent {
namespace {

// Journal lines of this start that hold the text.
int journalLinesWith(const StartupRig& rig, const std::string& text)
{
    const auto& lines = rig.journal.view().lines();
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

constexpr const char* kAmplifier = "USB Audio Amplifier Input";
constexpr const char* kMonitor = "HDMI Monitor";

// The sound output the station opens at start, from the device Config.ini names (the demo
// file as an older station wrote it, without [SoundOutput], or with it) and the devices the
// system lists; the first activation's load follows and changes nothing.
TEST(StationStartup, SoundOutputOpensTheStoredDeviceOrFallsBackToTheDefaultOnce)
{
    const std::string missingNote =
        "Звуковой выход «USB Audio Amplifier Input» не найден, звук идёт на системный выход по умолчанию.";
    const std::string missingLine =
        "Звуковой выход «USB Audio Amplifier Input» не найден, используется системный по умолчанию";
    const struct {
        const char* name;
        std::optional<std::string> stored; // none: no [SoundOutput] section at all
        std::vector<std::string> devices;
        std::set<std::string> refused;
        std::vector<std::string> opened; // every opening, in order
        std::string note;                // on the status strip; empty: hidden
        std::vector<std::string> entries;
        int selection;
    } cases[] = {
        {"old file",
         std::nullopt,
         {kMonitor, kAmplifier},
         {},
         {""},
         "",
         {"Системный по умолчанию", kMonitor, kAmplifier},
         0},
        {"empty device", std::string(), {kMonitor}, {}, {""}, "", {"Системный по умолчанию", kMonitor}, 0},
        {"present",
         std::string(kAmplifier),
         {kMonitor, kAmplifier},
         {},
         {kAmplifier},
         "",
         {"Системный по умолчанию", kMonitor, kAmplifier},
         2},
        {"not listed",
         std::string(kAmplifier),
         {kMonitor},
         {},
         {""},
         missingNote,
         {"Системный по умолчанию", kMonitor, "USB Audio Amplifier Input (не найден)"},
         2},
        {"no devices at all",
         std::string(kAmplifier),
         {},
         {},
         {""},
         missingNote,
         {"Системный по умолчанию", "USB Audio Amplifier Input (не найден)"},
         1},
        {"listed, refuses to open",
         std::string(kAmplifier),
         {kAmplifier},
         {kAmplifier},
         {kAmplifier, ""},
         missingNote,
         {"Системный по умолчанию", kAmplifier},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupRig rig;
        rig.storage.files[kConfig] = c.stored ? demoConfigWith("SoundOutput", "Device", *c.stored) : demoConfig();
        rig.audio.devices = c.devices;
        rig.audio.refusedDevices = c.refused;

        // The station goes on: no box waits, no ending.
        ASSERT_TRUE(rig.station.create());
        EXPECT_TRUE(rig.dialogs.ScriptedDialogs::texts("wait").empty());
        EXPECT_EQ(rig.audio.opened, c.opened);
        EXPECT_TRUE(rig.audio.open);
        const Caption strip = rig.station.shell().soundOutputCaption.get();
        EXPECT_EQ(strip.visible, !c.note.empty());
        if (!c.note.empty()) {
            EXPECT_EQ(strip.text, c.note);
        }
        EXPECT_EQ(journalLinesWith(rig, missingLine), c.note.empty() ? 0 : 1);

        rig.station.activate(1280);
        rig.runLoad([] {});
        ASSERT_FALSE(rig.station.settingsLoadFailed());
        // The load read the same device: no second opening, no second line.
        EXPECT_EQ(rig.audio.opened, c.opened);
        EXPECT_EQ(journalLinesWith(rig, missingLine), c.note.empty() ? 0 : 1);
        EXPECT_EQ(rig.station.shell().soundOutputCaption.get(), strip);
        const auto views = rig.assembly.views();
        ASSERT_NE(views.soundOutput, nullptr);
        EXPECT_EQ(views.soundOutput->entries.get(), c.entries);
        EXPECT_EQ(views.soundOutput->selection.get(), c.selection);
        // The stored choice stays for the day the device is back.
        EXPECT_EQ(rig.player.output().stored(), c.stored.value_or(""));
    }
}

TEST(StationStartup, OnlyTheDefaultsOwnFailureEndsTheStart)
{
    StartupRig rig;
    rig.storage.files[kConfig] = demoConfigWith("SoundOutput", "Device", kAmplifier);
    rig.audio.devices = {kAmplifier};
    rig.audio.initResult = AudioInitResult::InitFailed;
    EXPECT_FALSE(rig.station.create());
    EXPECT_EQ(rig.dialogs.ScriptedDialogs::texts("wait"), std::vector<std::string>{"Ошибка инициализация аудио"});
    EXPECT_EQ(rig.audio.opened, (std::vector<std::string>{kAmplifier, ""}));
}

// A sound output that stops opening altogether is a fault of its own in the journal: one
// line as it fails, whatever is tried meanwhile, and one when an output opens again.
TEST(StationStartup, SoundOutputFailureAndItsEndAreJournalledOnce)
{
    const std::string failed = "Звуковой выход не работает: Ошибка инициализация аудио";
    const std::string back = "Звуковой выход снова работает";
    StartupRig rig;
    rig.storage.files[kConfig] = demoConfig();
    rig.audio.devices = {kMonitor, kAmplifier};
    ASSERT_TRUE(rig.station.create());
    auto& controls = *rig.assembly.views().soundOutputControls;

    rig.audio.initResult = AudioInitResult::InitFailed;
    controls.chooseEntry(2);
    controls.chooseEntry(1);
    EXPECT_EQ(rig.station.shell().soundOutputCaption.get().color, colors::kRed);
    EXPECT_EQ(journalLinesWith(rig, failed), 1);
    EXPECT_EQ(journalLinesWith(rig, back), 0);

    rig.audio.initResult = AudioInitResult::Ok;
    controls.chooseEntry(2);
    EXPECT_FALSE(rig.station.shell().soundOutputCaption.get().visible);
    EXPECT_EQ(journalLinesWith(rig, failed), 1);
    EXPECT_EQ(journalLinesWith(rig, back), 1);
}

// An older station's file gains the section at the first save and keeps everything else;
// the choice made on the selector is what the next start reads and opens.
TEST(StationStartup, SoundOutputChoiceIsSavedInItsSectionAndOpenedAtTheNextStart)
{
    const std::string old = demoConfig();
    ASSERT_EQ(old.find("[SoundOutput]"), std::string::npos);
    std::string saved;
    {
        StartupRig rig;
        rig.storage.files[kConfig] = old;
        // The playlist's messages are there, so the playlist and the messages steps keep theirs.
        for (const auto& key : IniDocument::parse(old).keyNames("PlayList"))
            rig.storage.files[*IniDocument::parse(old).value("PlayList", key)] = "";
        rig.audio.devices = {kMonitor, kAmplifier};
        ASSERT_TRUE(rig.station.create());
        rig.station.activate(1280);
        rig.runLoad([] {});
        ASSERT_FALSE(rig.station.settingsLoadFailed());
        rig.settings.save();
        const IniDocument first = IniDocument::parse(rig.storage.files[kConfig]);
        EXPECT_EQ(first.value("SoundOutput", "Device"), std::optional<std::string>(""));
        // Every other key the older station wrote is still there with its value, but for what
        // a save writes from the station itself: its caption and opacity, and the moment.
        const IniDocument before = IniDocument::parse(old);
        const std::set<std::string> rewritten = {"Form info", "TransparentForm", "Time", "Date"};
        int compared = 0;
        for (const auto& section : before.sectionNames()) {
            if (rewritten.count(section) != 0)
                continue;
            for (const auto& key : before.keyNames(section)) {
                EXPECT_EQ(first.value(section, key), before.value(section, key)) << section << " " << key;
                ++compared;
            }
        }
        EXPECT_GT(compared, 1600);

        // The operator picks the amplifier: nothing plays, so it opens at once.
        rig.assembly.views().soundOutputControls->chooseEntry(2);
        EXPECT_EQ(rig.audio.openDevice, kAmplifier);
        rig.settings.save();
        saved = rig.storage.files[kConfig];
        EXPECT_EQ(IniDocument::parse(saved).value("SoundOutput", "Device"), std::optional<std::string>(kAmplifier));
    }
    StartupRig next;
    next.storage.files[kConfig] = saved;
    next.audio.devices = {kMonitor, kAmplifier};
    ASSERT_TRUE(next.station.create());
    EXPECT_EQ(next.audio.opened, std::vector<std::string>{kAmplifier});
    // A file the operator loads later with another device is applied like a choice.
    next.station.activate(1280);
    next.runLoad([] {});
    next.storage.files["/station/other.ini"] = demoConfigWith("SoundOutput", "Device", kMonitor);
    next.dialogs.openChoice = "/station/other.ini";
    next.settings.tab().loadPressed();
    next.runLoad([] {});
    EXPECT_EQ(next.audio.openDevice, kMonitor);
    EXPECT_EQ(next.player.output().stored(), kMonitor);
}

} // namespace
} // namespace darvent

// The settings tab: the current settings file and its label, start-up with and without
// "Config.ini", the load and save buttons with their dialogs, the changed indicator and
// the close question.
#include <gtest/gtest.h>

#include "core/common/cp1251.h"
#include "core/config/ini_document.h"
#include "core/config/settings_tab_model.h"
#include "core/timing/timer_table.h"
#include "settings_fakes.h"
#include "support/timer_probe.h"

namespace darvent {
namespace {

// Runs SettingsTabModel and a SettingsJob against fake storage, dialogs and clock, with a
// scheduler that moves only when a test advances it. A test puts a file into the storage, calls
// onWindowCreated and the activation calls, and lets runOut finish the job before it checks loaded
// or saved values. The changed indicator is read from tabImage after onHousekeepingTick: 4 while
// the settings equal the last snapshot, 2 while they differ. This path has to match the "/station"
// folder given to the tab, since the tests expect it as the file used until another is chosen.
const std::string kConfig = "/station/Config.ini";

class SettingsTabTest : public ::testing::Test {
protected:
    SettingsTabTest()
    {
        scheduler.createStationTimers();
        // With the heartbeat timer stopped, it cannot fire while a test advances the scheduler for
        // the job.
        TimerProbe{scheduler}.timer(StationTimer::Heartbeat).stop();
        model.bindTo(registry);
        model.fillVaried(1);
        // The job has to exist before the tab, whose environment is built from *job. The file
        // check reads model.existingFiles, so a file the settings refer to counts as present only
        // if a test listed it there.
        job = std::make_unique<SettingsJob>(
            SettingsJobEnvironment{scheduler, dialogs, storage, clock, RegionalFormats::russian(),
                                   [this](const std::string& p) { return model.existingFiles.count(p) != 0; }},
            registry);
        tab = std::make_unique<SettingsTabModel>(SettingsTabModelEnvironment{
            *job, dialogs, storage, RegionalFormats::russian(), clock, "/station", "/station",
            [this] {
                // Only these six values take part in the comparison behind the changed indicator.
                // A setting left out of here, such as Name_ZB1, can change without the tab image
                // moving.
                SettingsSnapshot s;
                s.modbusAddress = model.texts["ScriptEdit_adr_ModBus"];
                s.baudRate = model.numbers["ScriptSetBaudeRate"];
                s.pause = model.numbers["SetPauseMessage"];
                s.delay = model.numbers["SetDelayPlay"];
                s.retention = model.numbers["SetTimeDelLogs"];
                s.hour = model.texts["SetTimeReCreateLogs_ch"];
                return s;
            },
            [this] { ++defaults; }, [this] { ++released; }});
    }

    // A complete file as this station would save it, with other values.
    std::string savedFile(int seed, const std::string& time, const std::string& date)
    {
        // A model, registry and storage of its own keep the fixture's settings and files untouched
        // while the text is produced.
        SettingsModel other;
        SettingsRegistry r;
        other.bindTo(r);
        other.fillVaried(seed);
        MemoryIniStorage s;
        SettingsJob writer({scheduler, dialogs, s, clock, RegionalFormats::russian(), {}}, r);
        // Without pacing the save is complete when start returns; the next lines read the file
        // without advancing the scheduler.
        writer.setPaced(false);
        writer.start(SettingsJob::Kind::Save, "/tmp.ini");
        auto doc = IniDocument::parse(s.files["/tmp.ini"]);
        // The job has stamped the file with the fake clock's moment. Replacing both keys lets a
        // test choose the moment, malformed texts included.
        doc.write("Time", "Write time", time);
        doc.write("Date", "Write date", date);
        return doc.serialize();
    }

    // Advances until the job is idle, in at most 100 steps of 100 ms, so a job that never ends
    // fails the expectation after 10 seconds of simulated time instead of hanging the test.
    void runOut()
    {
        for (int i = 0; i < 100 && job->busy(); ++i)
            scheduler.advance(100);
        EXPECT_FALSE(job->busy());
    }

    // The declaration order matters: members are destroyed in reverse, so the tab goes before the
    // job, and both go before the scheduler, dialogs, storage and registry they were built with.
    ManualScheduler scheduler;
    FileDialogs dialogs;
    MemoryIniStorage storage;
    FakeClock clock;
    SettingsRegistry registry;
    SettingsModel model;
    std::unique_ptr<SettingsJob> job;
    std::unique_ptr<SettingsTabModel> tab;
    // Counted by the callbacks given to the tab: defaults applied, and file button released.
    int defaults = 0;
    int released = 0;
};

TEST_F(SettingsTabTest, StartWithoutConfigAppliesTheDefaultsOnce)
{
    tab->onWindowCreated();
    EXPECT_EQ(tab->settingsFileNameText.get(), "Имя файла настроек: ...");
    EXPECT_EQ(tab->currentFile(), kConfig);
    // Repeated activations stand for the user leaving the tab and coming back; the defaults and
    // their message must not be repeated.
    for (int activation = 0; activation < 3; ++activation) {
        tab->onFirstActivation();
        tab->onActivated();
    }
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(
        dialogs.texts(DialogIcon::None),
        std::vector<std::string>{"Файл конфигурации не найден!\nНастройка программы будет выполнена по умолчанию."});
    EXPECT_FALSE(job->busy());
    // The close question then creates the file where the program lives.
    dialogs.answer = Answer::Yes;
    tab->onClose();
    EXPECT_TRUE(storage.exists(kConfig));
}

TEST_F(SettingsTabTest, LabelShowsTheMomentStoredInTheFile)
{
    struct Case {
        const char* time;
        const char* date;
        const char* label;
    };
    // The label normalises what it reads: "23:59" gains ":00" and "1.2.2024" becomes "01.02.2024",
    // while the hour stays unpadded, as in "9:05:07". In the last row neither the word nor 31
    // February can be read, and the label falls back to 30.12.1899 - 0:00:00.
    const Case cases[] = {
        {"9:05:07", "11.12.2023", "Имя файла настройки: Config.ini   [ дата-время создания: 11.12.2023 - 9:05:07 ]"},
        {"23:59", "1.2.2024", "Имя файла настройки: Config.ini   [ дата-время создания: 01.02.2024 - 23:59:00 ]"},
        {"вечер", "31.02.2024", "Имя файла настройки: Config.ini   [ дата-время создания: 30.12.1899 - 0:00:00 ]"},
    };
    for (const auto& c : cases) {
        storage.files[kConfig] = savedFile(2, c.time, c.date);
        // The same tab serves each case, so every call has to read the file again rather than keep
        // the earlier label.
        tab->onWindowCreated();
        EXPECT_EQ(tab->settingsFileNameText.get(), c.label);
    }
    // A file with neither a Time nor a Date section gives the same fallback label as unreadable
    // values.
    storage.files[kConfig] = "[Volue]\r\n";
    tab->onWindowCreated();
    EXPECT_EQ(tab->settingsFileNameText.get(),
              "Имя файла настройки: Config.ini   [ дата-время создания: 30.12.1899 - 0:00:00 ]");
}

TEST_F(SettingsTabTest, StartUpLoadRunsAsAJobAndTheSnapshotFollowsIt)
{
    storage.files[kConfig] = savedFile(4, "9:05:07", "11.12.2023");
    tab->onWindowCreated();
    tab->onFirstActivation();
    tab->onActivated();
    EXPECT_TRUE(job->busy()); // the activation has finished; the load goes on
    runOut();
    // fillVaried gives the same values for the same seed, so a second model filled with 4 tells
    // what the file from savedFile(4, ...) must have loaded.
    SettingsModel expected;
    expected.fillVaried(4);
    EXPECT_EQ(model.numbers["SetPauseMessage"], expected.numbers["SetPauseMessage"]);
    // Image 4 right after the load shows that the snapshot holds the loaded values; one kept from
    // before the load would differ and give 2.
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 4);
    model.numbers["SetPauseMessage"] += 1;
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 2);
    // The comparison is by value, not by a "touched" flag: undoing the edit brings the image back
    // to 4.
    model.numbers["SetPauseMessage"] -= 1;
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 4);
    model.texts["Name_ZB1"] = "renamed"; // device names do not count
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 4);
}

TEST_F(SettingsTabTest, FailedStartUpLoadCompletesStartUpOnce)
{
    // The file text is converted to CP1251, the encoding the load expects, and the error message
    // must still show the word in UTF-8. The value is no integer, so the load fails at this key.
    storage.files[kConfig] = cp1251::fromUtf8("[TimeDelLogs]\r\nSetTimeDelLogs=много\r\n");
    tab->onWindowCreated();
    // The job runs out within every round, so a start-up that tried the load again after a failure
    // would add a second error message.
    for (int activation = 0; activation < 3; ++activation) {
        tab->onFirstActivation();
        tab->onActivated();
        runOut();
    }
    EXPECT_TRUE(tab->firstActivationDone());
    EXPECT_EQ(dialogs.texts(DialogIcon::Error),
              std::vector<std::string>{"'много' is not a valid integer value\n\nЗначение \"много\" не является "
                                       "целым числом.\n\nФайл: " +
                                       kConfig + "\nСекция [TimeDelLogs], ключ SetTimeDelLogs"});
    // Defaults belong to a missing file only; a file that exists but fails to load does not
    // trigger them.
    EXPECT_EQ(defaults, 0);
}

TEST_F(SettingsTabTest, CancelledDialogsChangeNothing)
{
    tab->onWindowCreated();
    tab->onFirstActivation();
    tab->onActivated();
    const std::string label = tab->settingsFileNameText.get();
    std::vector<Rgb> colours;
    // Recording the changes is needed because the press is over when loadPressed returns: the face
    // goes to 106 and is back at 63 by then, so get() alone would miss the pressed colour.
    const Subscription watching = tab->loadButtonFace.subscribe([&](const Rgb& c) { colours.push_back(c); });
    // No openChoice or saveChoice is set, which makes both dialogs answer as cancelled.
    tab->loadPressed();
    EXPECT_EQ(dialogs.lastTitle, "Загрузить настройки");
    tab->savePressed();
    EXPECT_EQ(dialogs.lastTitle, "Сохранить настройки");
    EXPECT_EQ(dialogs.opens, 1);
    EXPECT_EQ(dialogs.saves, 1);
    EXPECT_EQ(colours, (std::vector<Rgb>{{106, 106, 106}, {63, 63, 63}}));
    EXPECT_EQ(tab->saveButtonFace.get(), (Rgb{63, 63, 63}));
    EXPECT_EQ(tab->currentFile(), kConfig);
    EXPECT_EQ(tab->settingsFileNameText.get(), label);
    EXPECT_FALSE(job->busy());
    EXPECT_TRUE(storage.files.empty());
    tab->fileButtonReleased();
    EXPECT_EQ(released, 1);
}

TEST_F(SettingsTabTest, SaveIntoAChosenFileBecomesTheFileOfTheCloseQuestion)
{
    tab->onWindowCreated();
    tab->onFirstActivation();
    tab->onActivated();
    model.numbers["SetPauseMessage"] += 3;
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 2);

    const std::string chosen = "/data/Настройки/объект1.ini";
    dialogs.saveChoice = chosen;
    tab->savePressed();
    EXPECT_EQ(dialogs.lastTitle, "Сохранить настройки");
    EXPECT_EQ(dialogs.lastFilter, "ini (*.ini)");
    EXPECT_EQ(dialogs.lastSuffix, "ini");
    // The chosen file becomes current as soon as the save starts, before the job has written it.
    EXPECT_EQ(tab->currentFile(), chosen);
    // The label already shows the fake clock's moment, although the file does not exist until
    // runOut. Only the file name appears, without its folders.
    EXPECT_EQ(tab->settingsFileNameText.get(),
              "Имя файла настройки: объект1.ini   [ дата-время создания: 13.12.2026 - 9:05:07 ]");
    dialogs.saveChoice = "/elsewhere.ini";
    tab->savePressed(); // a job runs: no second one, no dialog
    tab->loadPressed();
    EXPECT_EQ(dialogs.saves, 1);
    EXPECT_EQ(dialogs.opens, 0);
    runOut();
    EXPECT_TRUE(storage.exists(chosen));
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 4); // the snapshot was taken again

    // The first save was stamped 9:05:07. Moving the hour to 17 makes the file prove that the
    // close wrote it a second time.
    clock.time.hour = 17;
    dialogs.answer = Answer::Yes;
    tab->onClose();
    // No runOut is needed here: onClose returns only after its save has finished.
    EXPECT_FALSE(job->busy());
    EXPECT_EQ(IniDocument::parse(storage.files[chosen]).value("Time", "Write time"), "17:05:07");
    EXPECT_FALSE(storage.exists(kConfig));
}

TEST_F(SettingsTabTest, LoadFromAChosenFile)
{
    tab->onWindowCreated();
    tab->onFirstActivation();
    tab->onActivated();
    storage.files["/sites/Site.ini"] = savedFile(9, "8:00:00", "01.03.2024");
    dialogs.openChoice = "/sites/Site.ini";
    // Kept to prove below that the load really changed a value that the snapshot covers; otherwise
    // image 2 would say nothing.
    const int pauseBefore = model.numbers["SetPauseMessage"];
    tab->loadPressed();
    EXPECT_EQ(dialogs.lastFilter, "ini (*.ini)");
    // For a load the moment comes from the chosen file, not from the clock, and it is shown before
    // the job has run out.
    EXPECT_EQ(tab->settingsFileNameText.get(),
              "Имя файла настройки: Site.ini   [ дата-время создания: 01.03.2024 - 8:00:00 ]");
    runOut();
    EXPECT_EQ(tab->currentFile(), "/sites/Site.ini");
    EXPECT_TRUE(dialogs.texts(DialogIcon::Error).empty());
    // The loaded values differ from the snapshot of the last activation: the image shows it.
    ASSERT_NE(model.numbers["SetPauseMessage"], pauseBefore);
    // Unlike the start-up load, a load by the button leaves the old snapshot in place.
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 2);
}

TEST_F(SettingsTabTest, FailedSaveKeepsTheNewFileButNotTheSnapshot)
{
    tab->onWindowCreated();
    tab->onFirstActivation();
    tab->onActivated();
    model.numbers["SetDelayPlay"] += 1;
    // The storage refuses to write to paths in this set, so the job starts normally and fails at
    // the write.
    storage.readOnly.insert("/ro/locked.ini");
    dialogs.saveChoice = "/ro/locked.ini";
    tab->savePressed();
    runOut();
    const std::string failure = "Не удалось сохранить настройки в файл /ro/locked.ini: нет прав на запись.";
    EXPECT_EQ(dialogs.texts(DialogIcon::Error), std::vector<std::string>{failure});
    EXPECT_EQ(tab->currentFile(), "/ro/locked.ini");
    // The edit to SetDelayPlay still counts as unsaved, because only a successful save takes a new
    // snapshot.
    tab->onHousekeepingTick();
    EXPECT_EQ(tab->tabImage.get(), 2);
    // Closing after it: the failure comes back as the question what to do, and closing
    // without saving closes.
    dialogs.answer = Answer::Yes;
    dialogs.failedSaveAnswers = {FailedSaveAnswer::CloseWithoutSaving};
    EXPECT_TRUE(tab->onClose());
    // The qualified name reaches the texts overload of ScriptedDialogs, which selects by a string
    // instead of by icon.
    EXPECT_EQ(dialogs.ScriptedDialogs::texts("failed-save"),
              std::vector<std::string>{failedSaveOnCloseMessage(failure)});
    // One error came from the save button and one more from closing.
    EXPECT_EQ(dialogs.texts(DialogIcon::Error).size(), 2u);
    EXPECT_TRUE(dialogs.ScriptedDialogs::texts("wait").empty());
    EXPECT_FALSE(job->busy());
}

TEST_F(SettingsTabTest, CloseDuringALoadFinishesItBeforeTheQuestion)
{
    storage.files[kConfig] = savedFile(6, "9:05:07", "11.12.2023");
    tab->onWindowCreated();
    tab->onFirstActivation();
    // Nothing has advanced the scheduler, so the load is still under way when the close begins.
    ASSERT_TRUE(job->busy());
    dialogs.answer = Answer::Yes;
    tab->onClose();
    EXPECT_FALSE(job->busy());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Сохранить настройки?");
    // The whole load was applied before the save wrote the file back.
    EXPECT_EQ(model.log.back(), "TransparentForm2");
    EXPECT_EQ(IniDocument::parse(storage.files[kConfig]).value("Time", "Write time"), "9:05:07");
}

} // namespace
} // namespace darvent

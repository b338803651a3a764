// The frame "Звуковой выход" on the settings tab: the system's default first, then the
// devices the back end lists, a stored device that is missing marked so; the operator's
// choice reaches the sound output and opens the device.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <memory>

#include "../core/fake_audio_backend.h"
#include "core/audio/message_player.h"
#include "support/scripted_dialogs.h"
#include "station_window_rig.h"
#include "ui/settings/sound_output_frame.h"

using namespace darvent;

namespace {

QStringList entries(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

struct OutputRig {
    ManualScheduler scheduler;
    // The player claims its timers when it is made.
    bool timersMade = (scheduler.createStationTimers(), true);
    FakeAudioBackend audio{[this] { return scheduler.now(); }};
    ScriptedDialogs dialogs;
    test::NoMessageFiles files;
    std::unique_ptr<MessagePlayer> player = std::make_unique<MessagePlayer>(PlayerEnvironment{
        scheduler, audio, dialogs, files, [](const std::string&) { return true; }, [](const std::string&) {}});
};

} // namespace

class SoundOutputFrameTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheDefaultFirstThenTheDevicesAndMarksAMissingStoredOne()
    {
        OutputRig rig;
        rig.audio.devices = {"HDMI 0 Monitor", "USB Amplifier"};
        rig.player->output().setStored("Line Out 2");
        std::string error;
        QVERIFY(rig.player->initOutput(error));
        SoundOutput& output = rig.player->output();
        SoundOutputFrame frame(&output.view(), &output, nullptr);
        frame.resize(SoundOutputFrame::kWidth, SoundOutputFrame::kHeight);
        frame.show();
        QCOMPARE(frame.objectName(), QString("GroupSoundOutput"));
        QCOMPARE(frame.findChild<QLabel*>("LabelSoundOutput")->text(), QString("Звуковой выход"));
        auto* list = frame.findChild<QComboBox*>("ComboBoxSoundOutput");
        QVERIFY(list);
        QCOMPARE(entries(list),
                 (QStringList{"Системный по умолчанию", "HDMI 0 Monitor", "USB Amplifier", "Line Out 2 (не найден)"}));
        QCOMPARE(list->currentIndex(), 3);
        // The missing device is a warning, yellow in the list and in the closed combo; the
        // devices that can be chosen are green.
        const auto entryColor = [list](int i) { return list->itemData(i, Qt::ForegroundRole).value<QBrush>().color(); };
        QCOMPARE(entryColor(3), QColor(255, 255, 0));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(entryColor(i), QColor(0, 255, 0));
        QCOMPARE(list->palette().color(QPalette::Active, QPalette::ButtonText), QColor(255, 255, 0));
        QCOMPARE(list->palette().color(QPalette::Active, QPalette::Text), QColor(255, 255, 0));

        // The operator picks the amplifier: it opens, the missing entry goes.
        emit list->activated(2);
        QCOMPARE(list->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 255, 0));
        QCOMPARE(QString::fromStdString(rig.audio.openDevice), QString("USB Amplifier"));
        QCOMPARE(entries(list), (QStringList{"Системный по умолчанию", "HDMI 0 Monitor", "USB Amplifier"}));
        QCOMPARE(list->currentText(), QString("USB Amplifier"));

        // Opening the list lists the devices again: one plugged in since shows up.
        rig.audio.devices.push_back("Headset");
        list->showPopup();
        list->hidePopup();
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->itemText(3), QString("Headset"));
        QCOMPARE(list->currentText(), QString("USB Amplifier"));

        emit list->activated(0);
        QCOMPARE(QString::fromStdString(rig.audio.openDevice), QString());
        QCOMPARE(QString::fromStdString(output.stored()), QString());
    }

    // In the station's window the frame stands on the settings tab, wired to the player.
    void standsOnTheSettingsTab()
    {
        test::StationWindowRig rig;
        rig.audio.devices = {"Amplifier"};
        rig.player.output().listDevices();
        auto* list = rig.window->findChild<QComboBox*>("ComboBoxSoundOutput");
        QVERIFY(list);
        QVERIFY(list->isEnabled());
        QCOMPARE(entries(list), (QStringList{"Системный по умолчанию", "Amplifier"}));
        QCOMPARE(list->currentIndex(), 0);
    }

    void withoutASoundOutputTheListOnlyShowsTheDefault()
    {
        SoundOutputFrame frame(nullptr, nullptr, nullptr);
        auto* list = frame.findChild<QComboBox*>("ComboBoxSoundOutput");
        QCOMPARE(entries(list), QStringList{"Системный по умолчанию"});
        QVERIFY(!list->isEnabled());
    }
};

QTEST_MAIN(SoundOutputFrameTest)
#include "test_sound_output_frame.moc"

// The main window: named controls, core state shown, operator actions reaching core,
// the single AnimationThread and the close question.
#include <QSet>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QThread>

#include <memory>

#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "support/timer_probe.h"
#include "core/config/settings_job.h"
#include "core/station/station_probe.h"
#include "core/timing/timer_table.h"
#include "ui/animation_thread.h"
#include "ui/main_window.h"
#include "ui/qt_scheduler.h"
#include "ui/status_strip.h"
#include "ui/elided_label.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// A station on fakes with the real Qt scheduler and the real AnimationThread.
struct Rig {
    explicit Rig(bool withWindow = true)
    {
        scheduler.createStationTimers();
        fakes.rearmInUse = &rearm;
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        station->create();
        if (withWindow)
            window = std::make_unique<MainWindow>(station->views());
    }
    ~Rig() { window.reset(); }

    QtScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    QtRearmThread rearm{scheduler, [this] { TimerProbe{scheduler}.timer(StationTimer::LevelMeter).start(); }};
    std::unique_ptr<Station> station;
    std::unique_ptr<MainWindow> window;
};

// The window system never tells the window it became active.
class NoFocus : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tabsInOrderWithCaptionsAndNames()
    {
        Rig rig;
        auto* pages = rig.window->findChild<QTabWidget*>("PageControl1");
        QVERIFY(pages);
        const QStringList names{"TabSheet1", "TabSheet2", "TabSheet3", "TabSheet6",
                                "TabSheet7", "TabSheet8", "TabSheet4", "TabSheet5"};
        const QStringList captions{"Контроль",
                                   "Управление",
                                   "Сценарии от DK",
                                   "Сценарии от KC (гр. 1-8)",
                                   "Сценарии от KC (гр. 9-16)",
                                   "Сценарии от ModBus",
                                   "Настройка       ",
                                   "Помощь       "};
        QCOMPARE(pages->count(), names.size());
        for (int i = 0; i < pages->count(); ++i) {
            QCOMPARE(pages->widget(i)->objectName(), names[i]);
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QCOMPARE(rig.window->windowTitle(),
                 QString("Контроль и управление системой DARVENT 5000 [Версия ПО: 1.0.0.12]"));
    }

    // The scenario tabs come from their description: every control once, with its name.
    void scenarioTabsHoldEveryControlOnceAndForwardToTheRun()
    {
        Rig rig;
        QSet<QString> names;
        int outGroups = 0, steps = 0, groups = 0, selectors = 0, repeats = 0;
        // Names are unique within the main window's pages (TForm2 is a window of its own).
        for (auto* w : rig.window->findChild<QTabWidget*>("PageControl1")->findChildren<QWidget*>()) {
            const QString n = w->objectName();
            if (n.isEmpty())
                continue;
            QVERIFY2(!names.contains(n) || n.startsWith("qt_"), qPrintable("duplicate objectName " + n));
            names.insert(n);
            outGroups += n.startsWith("Out_group");
            steps += n.startsWith("Step") && !n.startsWith("StepAuto");
            groups += n.startsWith("In_group");
            selectors += n.startsWith("N_Message");
            repeats += n.startsWith("CountPovt");
        }
        QCOMPARE(selectors, 128);
        QCOMPARE(repeats, 128);
        QCOMPARE(outGroups, 1024);
        QCOMPARE(steps, 128);
        QCOMPARE(groups, 32);
        for (const char* n : {"IndPriority_DK", "IndPriority_KC1_8", "IndPriority_KC9_16", "IndPriority_MB",
                              "Out_group1_1_1", "Out_group16_4_8_KC", "Out_group8_4_8_MB", "Set_N_Rele_step8",
                              "StartStopScen", "PauseScen", "SourceOpov", "SetPriorityScenaryi"})
            QVERIFY2(names.contains(n), n);

        // A box ticked on the tab is the table's; the start button starts the run.
        auto* box = rig.window->findChild<QCheckBox*>("In_group1");
        QVERIFY(box);
        box->click();
        QVERIFY(rig.station->views().scenarios.tables.table(Source::DK).group(1).enabled.get());
        auto* source = rig.window->findChild<QComboBox*>("SourceOpov");
        source->setCurrentIndex(1);
        emit source->activated(1);
        QCOMPARE(rig.station->views().scenarios.view.alertSourceIndex.get(), 1);
        auto* start = rig.window->findChild<PanelButton*>("StartStopScen");
        QTest::mousePress(start, Qt::LeftButton);
        QVERIFY(rig.station->runFlags().active);
        QCOMPARE(start->text(), QString("Остановить сценарий"));
        QVERIFY(!rig.window->findChild<PanelButton*>("PauseScen")->isHidden());
        // The run locks the controller address, the source and the priority until it stops.
        auto* address = rig.window->findChild<QComboBox*>("SetAddressKC5120");
        for (const char* name : {"SetAddressKC5120", "SourceOpov", "SetPriorityScenaryi"})
            QVERIFY2(!rig.window->findChild<QComboBox*>(name)->isEnabled(), name);
        QTest::mousePress(start, Qt::LeftButton);
        QVERIFY(!rig.station->runFlags().active);
        QVERIFY(address->isEnabled());
        // A broadcast locks it too.
        rig.station->views().state.controls.pressBroadcast();
        QVERIFY(!address->isEnabled());
        rig.station->views().state.controls.pressBroadcast();
        QVERIFY(address->isEnabled());
    }

    void statusStripShowsLinkStateAndLamps()
    {
        Rig rig;
        for (const char* name : {"Label586", "Label938", "Label590", "MessageErrorZB", "Label591"})
            QVERIFY2(rig.window->findChild<QLabel*>(name), name);
        auto* gauge = rig.window->findChild<QProgressBar*>("Gauge1");
        QVERIFY(gauge);
        QVERIFY(gauge->isHidden());
        QVERIFY(rig.window->findChild<QLabel*>("MessageErrorZB")->isHidden());
        // No adapter, no fallback port: both texts yellow.
        auto* controllerLinkText = rig.window->findChild<QLabel*>("Label586");
        QCOMPARE(controllerLinkText->text(), QString("Соединение с KC-5120 не установлено!"));
        QCOMPARE(controllerLinkText->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        auto* txd = rig.window->findChild<Lamp*>("IndTxD");
        auto* rxd = rig.window->findChild<Lamp*>("IndRxD");
        QVERIFY(txd && rxd);
        QCOMPARE(rxd->color(), QColor(128, 128, 128));
        // Core state reaches the window.
        StationProbe{*rig.station}.linkView().receiveLamp.set(colors::kRed);
        QCOMPARE(rxd->color(), QColor(255, 0, 0));
        StationProbe{*rig.station}.linkView().silenceText.set(
            Caption{"Отсутствует обмен с системой ZB!", colors::kWhite, true});
        QCOMPARE(rig.window->findChild<QLabel*>("Label590")->text(), QString("Отсутствует обмен с системой ZB!"));
    }

    void modbusTabShowsThePollsTrafficLamps()
    {
        Rig rig;
        auto* tabs = rig.window->findChild<QTabWidget*>();
        QWidget* mbTab = nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Сценарии от ModBus")
                mbTab = tabs->widget(i);
        QVERIFY(mbTab);
        ModbusView& view = StationProbe{*rig.station}.modbusView();
        for (auto [name, caption, color] : {std::tuple{"ind_txd_mb", "TxD ModBus", &view.transmitLamp},
                                            std::tuple{"ind_rxd_mb", "RxD ModBus", &view.receiveLamp}}) {
            auto* lamp = mbTab->findChild<Lamp*>(name);
            QVERIFY2(lamp, name);
            QCOMPARE(mbTab->findChild<QLabel*>(QString(name) + "_caption")->text(), QString(caption));
            QCOMPARE(lamp->color(), QColor(128, 128, 128));
            color->set(colors::kLime);
            QCOMPARE(lamp->color(), QColor(0, 255, 0));
            color->set(colors::kGrey);
            QCOMPARE(lamp->color(), QColor(128, 128, 128));
        }
        // Only the ModBus tab has them.
        QCOMPARE(rig.window->findChildren<Lamp*>("ind_txd_mb").size(), 1);
    }

    void theSoundOutputNoteGivesWayToTheLinkAndFaultCaptions()
    {
        Rig rig;
        LinkView& link = StationProbe{*rig.station}.linkView();
        link.controllerLinkText.set(Caption{"Соединение с KC-5120 установлено.", colors::kLime, true});
        link.modbusLinkText.set(Caption{"Соединение с RS-485 установлено.", colors::kLime, true});
        ShellView shell;
        shell.blockFaultText.set(Caption{"Неисправность в системе ZB!", colors::kRed, true});
        shell.soundOutputCaption.set(Caption{
            "Звуковой выход «USB Audio Amplifier Input» не найден, звук идёт на системный выход по умолчанию.",
            colors::kYellow, true});
        // The strip as the window scales it with the page: 1280 at the design size, 1024 at 0.8.
        for (auto [width, scale] : {std::pair{1280, 1.0}, std::pair{1024, 0.8}}) {
            StatusStrip strip(link, shell, nullptr);
            strip.setScale(scale);
            strip.resize(width, 30);
            strip.show();
            QApplication::processEvents();
            for (const char* name : {"Label586", "Label938", "MessageErrorZB"}) {
                auto* label = strip.findChild<ElidedLabel*>(name);
                QVERIFY2(label, name);
                QVERIFY2(label->shownText() == label->text(), qPrintable(QString("%1 at %2").arg(name).arg(width)));
            }
            auto* note = strip.findChild<ElidedLabel*>("SoundOutputNote");
            QVERIFY(note && note->isVisible());
            // While the line is well the silence warning is empty and leaves its room to the
            // note, which names the missing output even on the smallest screen.
            QVERIFY2(note->shownText().startsWith("Звуковой выход «USB Audio Amplifier Input»"),
                     qPrintable(QString("%1 at %2").arg(note->shownText()).arg(width)));
            // The warning, once the line goes silent, takes its room back and shows whole;
            // the link and fault captions stay whole, the note is cut further.
            const QString before = note->shownText();
            link.silenceText.set(Caption{"Отсутствует обмен с системой ZB!", colors::kRed, true});
            QApplication::processEvents();
            for (const char* name : {"Label586", "Label938", "Label590", "MessageErrorZB"}) {
                auto* label = strip.findChild<ElidedLabel*>(name);
                QVERIFY2(label->shownText() == label->text(), qPrintable(QString("%1 at %2").arg(name).arg(width)));
            }
            QVERIFY(note->shownText().size() < before.size());
            link.silenceText.set(Caption{});
            QApplication::processEvents();
            QTRY_VERIFY(note->shownText().size() >= before.size());
        }
    }

    void progressBarAndItsCaptionShowOnlyWhileASettingsJobRuns()
    {
        Rig rig;
        SettingsProgress progress;
        StatusStrip strip(rig.station->views().link, rig.station->views().shell, &progress);
        strip.show();
        auto* gauge = strip.findChild<QProgressBar*>("Gauge1");
        auto* caption = strip.findChild<QLabel*>("Label591");
        QVERIFY(gauge && caption);
        QVERIFY(!gauge->isVisible() && !caption->isVisible());

        progress.caption.set("Загрузка PlayList");
        progress.percent.set(40);
        progress.visible.set(true);
        QVERIFY(gauge->isVisible() && caption->isVisible());
        QCOMPARE(caption->text(), QString("Загрузка PlayList"));
        QCOMPARE(gauge->value(), 40);

        progress.visible.set(false);
        QVERIFY(!gauge->isVisible() && !caption->isVisible());
    }

    void overviewHasEveryDevicePanelWithItsMonitorBox()
    {
        Rig rig;
        for (int n = 1; n <= 64; ++n) {
            auto* panel = rig.window->findChild<QLabel*>(QString("Panel%1").arg(n));
            QVERIFY(panel);
            QCOMPARE(panel->text(), QString("ZB%1").arg(n));
            QCOMPARE(panel->pos(), QPoint(334 + 115 * ((n - 1) % 8), 20 + 80 * ((n - 1) / 8)));
            QVERIFY(panel->findChild<QCheckBox*>(QString("CheckBox%1").arg(n)));
        }
        for (int m = 1; m <= 9; ++m) {
            auto* panel = rig.window->findChild<QLabel*>(QString("Panel%1").arg(143 + m));
            QVERIFY(panel);
            QCOMPARE(panel->text(), QString("VL/DK%1").arg(m));
            QVERIFY(panel->findChild<QCheckBox*>(QString("CheckBox%1").arg(64 + m)));
        }
    }

    void settingsTabControlsReachTheLink()
    {
        Rig rig;
        QCOMPARE(rig.window->findChild<QLabel*>("Label589")->text(), QString("Точность системного таймера = 15,625ms"));
        auto* address = rig.window->findChild<QComboBox*>("SetAddressKC5120");
        QVERIFY(address);
        QCOMPARE(address->currentText(), QString("Адрес KC-5120 = 9"));
        address->setCurrentIndex(2);
        emit address->activated(2);
        QCOMPARE(int(rig.station->link().image().value(100)), 3);

        auto* reset = rig.window->findChild<PanelButton*>("Panel771");
        QVERIFY(reset);
        QTest::mousePress(reset, Qt::LeftButton);
        QCOMPARE(rig.window->findChild<Lamp*>("ind_reset_sistem_zb")->color(), QColor(0, 255, 0));
        QCOMPARE(reset->face(), QColor(138, 0, 0));
        QCOMPARE(int(rig.station->link().image().value(90)), 1);
        for (const char* lamp : {"IndKont3", "IndKont4", "IndKont5", "IndKont6", "ind_set_drive"})
            QVERIFY2(rig.window->findChild<Lamp*>(lamp), lamp);
    }

    void oneAnimationThreadAcrossManyActivationsRearmingOnTheUiThread()
    {
        Rig rig;
        int fired = 0;
        bool onUiThread = true;
        QThread* ui = QThread::currentThread();
        Timer& meter = TimerProbe{rig.scheduler}.timer(StationTimer::LevelMeter);
        const TimerHandle meterClaim = rig.scheduler.claim(StationTimer::LevelMeter, [&] {
            ++fired;
            onUiThread = onUiThread && QThread::currentThread() == ui;
            meter.stop();
        });
        for (int i = 0; i < 30; ++i) {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(rig.window.get(), &activate);
        }
        QCOMPARE(AnimationThread::instances(), 1);
        QCOMPARE(rig.station->firstActivationDone(), true);
        // The no-config message came once, not once per activation.
        int informs = 0;
        for (const auto& s : rig.fakes.dialogs.shown)
            informs += s.kind == "inform";
        QCOMPARE(informs, 1);
        QTRY_VERIFY_WITH_TIMEOUT(fired >= 4, 3000);
        QVERIFY(onUiThread);
        QCOMPARE(AnimationThread::instances(), 1);
    }

    void windowGoesWhileTheStationChangesWhatItDrew()
    {
        // Every kind of binding the window holds: captions, lamps, the reset button, the
        // address choice, tab images, geometry. The station goes on after the window.
        // The station's own watchers (the fault record) listen with or without a window.
        const std::size_t stationListeners = [] {
            Rig bare(false);
            return StationProbe{*bare.station}.linkView().controllerLinkText.listenerCount();
        }();
        Rig rig;
        LinkView& link = StationProbe{*rig.station}.linkView();
        ShellView& shell = rig.station->shell();
        rig.window->show();
        rig.window.reset();
        for (int i = 0; i < 3; ++i) {
            const bool odd = i % 2 != 0;
            link.controllerLinkText.set(Caption{odd ? "a" : "b", colors::kWhite, true});
            link.silenceText.set(Caption{odd ? "c" : "", colors::kWhite, odd});
            link.receiveLamp.set(odd ? colors::kRed : colors::kGrey);
            link.frameAcceptedLamp.set(odd ? colors::kLime : colors::kGrey);
            link.resetButtonFace.set(odd ? colors::kRed : colors::kButton);
            link.controllerAddressItem.set(i);
            shell.caption.set(odd ? "x" : "y");
            shell.timerPrecisionText.set(odd ? "p" : "q");
            shell.overviewTabImage.set(i);
            shell.settingsTabImage.set(i);
            shell.maximized.set(odd);
        }
        // Nothing of the window is still listening.
        QCOMPARE(link.controllerLinkText.listenerCount(), stationListeners);
        QCOMPARE(link.controllerAddressItem.listenerCount(), std::size_t{0});
        QCOMPARE(shell.maximized.listenerCount(), std::size_t{0});
        QCOMPARE(shell.settingsTabImage.listenerCount(), std::size_t{0});
        // The station itself runs on: activation and the exchange tick with no window.
        rig.station->activate(1280);
        TimerProbe{rig.scheduler}.timer(StationTimer::ExchangeAndRedraw).fire();
    }

    void firstShowActivatesEvenWhenTheFocusNeverComes()
    {
        // A display without a window manager never makes the window active: the station
        // must start all the same, once, when the window has been shown.
        Rig rig;
        NoFocus noFocus;
        rig.window->installEventFilter(&noFocus);
        rig.window->show();
        QTRY_COMPARE_WITH_TIMEOUT(rig.fakes.help.shows, 1, 2000);
        QVERIFY(rig.station->firstActivationDone());
        QVERIFY(rig.scheduler.timer(StationTimer::ExchangeAndRedraw).enabled());
        // The focus coming later is no second activation.
        rig.window->removeEventFilter(&noFocus);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(rig.window.get(), &activate);
        QCOMPARE(rig.fakes.help.shows, 1);
    }

    void activationIsTheWindowBecomingActiveWithinTheProgram()
    {
        // Qt's own activation path: the program's active window changes as the window
        // system tells it (another window of ours, or none when another program took over).
        Rig rig;
        rig.window->show();
        QApplication::setActiveWindow(rig.window.get());
        QVERIFY(rig.window->isActiveWindow());
        // The first show is an activation.
        QCOMPARE(rig.fakes.help.shows, 1);

        // A box of the program takes the activation and hands it back when it closes.
        QMessageBox box(QMessageBox::NoIcon, "DARVENT 5000", "?", QMessageBox::Ok, rig.window.get());
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(!rig.window->isActiveWindow());
        box.close();
        QApplication::setActiveWindow(rig.window.get());
        QCOMPARE(rig.fakes.help.shows, 2);

        // The whole program loses the activation to another application and gets it back
        // (Alt+Tab): no activation, however often.
        for (int i = 0; i < 3; ++i) {
            QApplication::setActiveWindow(nullptr);
            QVERIFY(!rig.window->isActiveWindow());
            QApplication::setActiveWindow(rig.window.get());
            QVERIFY(rig.window->isActiveWindow());
        }
        QCOMPARE(rig.fakes.help.shows, 2);

        // Away to another application while a window of ours was active, back to it, and
        // then it hands the activation back: that is an activation again.
        QMessageBox again(QMessageBox::NoIcon, "DARVENT 5000", "?", QMessageBox::Ok, rig.window.get());
        again.show();
        QApplication::setActiveWindow(&again);
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&again);
        again.close();
        QApplication::setActiveWindow(rig.window.get());
        QCOMPARE(rig.fakes.help.shows, 3);
    }

    void closeAsksAndSavesOnlyOnYes()
    {
        for (Answer answer : {Answer::Yes, Answer::No}) {
            Rig rig;
            rig.fakes.dialogs.answer = answer;
            QSignalSpy closed(rig.window.get(), &MainWindow::closed);
            rig.window->show();
            QVERIFY(rig.window->close());
            QCOMPARE(closed.count(), 1);
            QCOMPARE(QString::fromStdString(rig.fakes.dialogs.shown.back().text), QString("Сохранить настройки?"));
            QCOMPARE(rig.fakes.dialogs.shown.back().icon, DialogIcon::None);
            QCOMPARE(rig.fakes.settings.saves, answer == Answer::Yes ? 1 : 0);
        }
    }

    // A save that fails on closing asks what to do, through the window's own close event:
    // "Отмена" leaves the window open and the station running.
    void closeWhoseSaveFailsRetriesClosesOrStaysOpen()
    {
        const std::string failure = "Не удалось сохранить настройки в файл /station/Config.ini: нет места на диске.";
        struct Case {
            const char* name;
            int failures;
            FailedSaveAnswer answer;
            bool closes;
            int saves;
        };
        const Case cases[] = {
            {"retry", 1, FailedSaveAnswer::Retry, true, 2},
            {"close without saving", 1, FailedSaveAnswer::CloseWithoutSaving, true, 1},
            {"cancel", 1, FailedSaveAnswer::Cancel, false, 1},
        };
        for (const Case& c : cases) {
            Rig rig;
            rig.fakes.dialogs.answer = Answer::Yes;
            rig.fakes.settings.saveFailures.assign(static_cast<std::size_t>(c.failures), failure);
            rig.fakes.dialogs.failedSaveAnswers = {c.answer};
            QSignalSpy closed(rig.window.get(), &MainWindow::closed);
            rig.window->show();
            QCOMPARE(rig.window->close(), c.closes);
            QCOMPARE(closed.count(), c.closes ? 1 : 0);
            QCOMPARE(rig.window->isVisible(), !c.closes);
            QCOMPARE(rig.fakes.settings.saves, c.saves);
            const auto asked = rig.fakes.dialogs.ScriptedDialogs::texts("failed-save");
            QCOMPARE(asked.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(asked.front()), QString::fromStdString(failedSaveOnCloseMessage(failure)));
            if (c.closes)
                continue;
            // Still open and asking again at the next close, which now saves and closes.
            QVERIFY(rig.window->close());
            QCOMPARE(closed.count(), 1);
            QCOMPARE(rig.fakes.settings.saves, 2);
        }
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

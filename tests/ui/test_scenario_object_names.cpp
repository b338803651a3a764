// The window's names of the scenario tabs: the name table gives every control of the tables
// its own name, and the built tabs carry the names of the table where the roles put them.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "core/timing/timer_table.h"
#include "ui/main_window.h"
#include "ui/scenario/scenario_object_names.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// A station on fakes in virtual time with its main window.
struct Rig {
    // The order matters: the timers exist before the station is built on the scheduler, and the
    // window is built from the views of a station already created.
    Rig()
    {
        scheduler.createStationTimers();
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        station->create();
        window = std::make_unique<MainWindow>(station->views());
    }
    // The window goes first, while the station whose views it was given still exists.
    ~Rig() { window.reset(); }

    // The page of scenario tab i (0 ... 3): after "Контроль" and "Управление".
    QWidget* scenarioPage(int i) const { return window->findChild<QTabWidget*>("PageControl1")->widget(2 + i); }

    // The scheduler and the fakes are handed to the station, so they are declared before it and,
    // members being destroyed in reverse order, outlive it.
    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    std::unique_ptr<Station> station;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// The first two tests read the name tables alone; the third builds a whole window and looks the
// same names up in it.
class ScenarioObjectNamesTest : public QObject {
    Q_OBJECT
private slots:
    void everyTableControlHasItsOwnName()
    {
        QSet<QString> names;
        for (const ScenarioControl& c : scenarioControls()) {
            const QString name = scenarioControlName(c);
            QVERIFY2(!names.contains(name), qPrintable("duplicate " + name));
            names.insert(name);
        }
        // The sum is 1640. It agrees with the count per tab in the last test: three tabs of 408
        // controls and the MB tab of 416. As duplicates have failed above, the size of the set is
        // also the number of controls in the table.
        QCOMPARE(static_cast<int>(names.size()), 1024 + 4 * 128 + 3 * 32 + 8);
        for (const char* example :
             {"In_group12_KC", "Step3_2_MB", "CountPovt16_4_KC", "Out_group1_1_8", "Out_group5_3_2_KC",
              "N_Message8_4_MB", "Set_N_Rele_step8", "IndText_group1", "Ind_InGroup16_KC", "IndStep4_4_MB"})
            QVERIFY2(names.contains(example), example);
        // Names just past the table's edges. A DK name has no suffix, so "Out_group9_1_1" would be
        // a ninth DK group, and "Out_group17_1_1_KC" a seventeenth KC group.
        for (const char* absent : {"Out_group9_1_1", "Out_group17_1_1_KC", "Set_N_Rele_step1_MB", "Step1_5"})
            QVERIFY2(!names.contains(absent), absent);
        // The same naming rule called with the parts given one by one, without a control from the
        // table.
        QCOMPARE(scenarioControlName(ControlStem::OutGroup, Source::KC, 5, 3, 2), QString("Out_group5_3_2_KC"));
        QCOMPARE(scenarioGroupPanelName(Source::KC, 12), QString("PanelGroup12_KC"));
        QCOMPARE(scenarioGroupPanelName(Source::DK, 3), QString("PanelGroup3"));
    }

    void everyTabHasItsOwnNames()
    {
        QCOMPARE(scenarioTabNames(SimulatedPart::KcHigh).simulationPanel, "Panel_imit_opov_KC9_16");
        QCOMPARE(scenarioTabNames(SimulatedPart::Mb).firstSimulationBox, 986);
        QCOMPARE(monitorLampName(Source::KC, 16), QString("Ind_KontrInGroup16_KC"));
        QCOMPARE(monitorLampName(Source::DK, 2), QString("Ind_KontrInGroup2"));
        // One set for all tabs, so a name used again on another tab fails as well, not only one
        // repeated within a tab.
        QSet<QString> names;
        for (const ScenarioTabLayout& tab : scenarioTabs()) {
            const ScenarioTabNames& n = scenarioTabNames(tab.simulated);
            for (const char* name : {n.page, n.priorityLabel, n.simulationPanel, n.applyButton, n.resetButton,
                                     n.statusLabel, n.monitorPanel}) {
                QVERIFY2(!names.contains(name), name);
                names.insert(name);
            }
            // A tab stores only the number of its first box and takes the seven that follow: from
            // 986 the MB tab has CheckBox986 to CheckBox993. Ranges of two tabs that overlap show
            // up here as a duplicate.
            for (int k = 0; k < 8; ++k) {
                const QString box = QString("CheckBox%1").arg(n.firstSimulationBox + k);
                QVERIFY2(!names.contains(box), qPrintable(box));
                names.insert(box);
            }
        }
    }

    // Each tab page carries its names on the controls of its own source and groups.
    void builtTabsCarryTheNamesOfTheTable()
    {
        Rig rig;
        const auto& tabs = scenarioTabs();
        for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
            const ScenarioTabLayout& tab = tabs[static_cast<std::size_t>(i)];
            const ScenarioTabNames& n = scenarioTabNames(tab.simulated);
            QWidget* page = rig.scenarioPage(i);
            // Ties the order of the layout table to the order of the pages: entry i has to
            // describe the window's page 2 + i.
            QCOMPARE(page->objectName(), QString(n.page));
            QVERIFY2(page->findChild<QLabel*>(n.priorityLabel), n.priorityLabel);
            // The boxes, buttons and status label are searched for below this panel and not in the
            // whole page, so one placed outside it is not found.
            auto* simulation = page->findChild<QFrame*>(n.simulationPanel);
            QVERIFY2(simulation, n.simulationPanel);
            for (int k = 0; k < 8; ++k) {
                auto* box = simulation->findChild<QCheckBox*>(QString("CheckBox%1").arg(n.firstSimulationBox + k));
                QVERIFY(box);
                // The caption counts separately from the object name: on the MB tab CheckBox986
                // shows 1, so CheckBox993 has to show 8.
                QCOMPARE(box->text(), QString::number(tab.firstSimulationCaption + k));
            }
            QCOMPARE(simulation->findChild<QPushButton*>(n.applyButton)->text(), QString("Применить"));
            QCOMPARE(simulation->findChild<QPushButton*>(n.resetButton)->text(), QString("Сброс"));
            QVERIFY2(simulation->findChild<QLabel*>(n.statusLabel), n.statusLabel);
            auto* monitor = page->findChild<QFrame*>(n.monitorPanel);
            QVERIFY2(monitor, n.monitorPanel);
            // Eight groups to a tab, numbered within their source: the upper KC tab runs from 9 to
            // 16.
            for (int g = tab.firstGroup; g < tab.firstGroup + 8; ++g) {
                const QString lamp = monitorLampName(tab.source, g);
                QVERIFY2(monitor->findChild<Lamp*>(lamp), qPrintable(lamp));
                QVERIFY(page->findChild<QFrame*>(scenarioGroupPanelName(tab.source, g)));
            }
            int found = 0;
            for (const ScenarioControl& c : scenarioControls()) {
                // The source alone does not settle the tab, as KC is spread over two: KC group 12
                // is skipped on the lower KC page and looked for on the upper one.
                if (c.source != tab.source || c.group < tab.firstGroup || c.group >= tab.firstGroup + 8)
                    continue;
                QVERIFY2(page->findChild<QWidget*>(scenarioControlName(c)), qPrintable(scenarioControlName(c)));
                ++found;
            }
            // Guards against a filter that lets too few controls through, which the loop alone
            // would not notice. A group has 3 + 48 = 51 controls, or 52 for MB, so a tab has 408
            // or 416.
            QCOMPARE(found, 8 * ((tab.source == Source::MB ? 4 : 3) + 4 * 12));
        }
        // The names the earlier description held, on their pages.
        QVERIFY(rig.scenarioPage(2)->findChild<QFrame*>("Panel_imit_opov_KC9_16"));
        // Fixed strings, independent of the tables: a change made alike in the name table and in
        // the built tabs passes the loop above but fails here.
        QCOMPARE(rig.scenarioPage(3)->findChild<QCheckBox*>("CheckBox986")->text(), QString("1"));
        QVERIFY(rig.scenarioPage(2)->findChild<Lamp*>("Ind_KontrInGroup16_KC"));
        QVERIFY(rig.scenarioPage(0)->findChild<Lamp*>("Ind_KontrInGroup2"));
    }
};

QTEST_MAIN(ScenarioObjectNamesTest)
#include "test_scenario_object_names.moc"

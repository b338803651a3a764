// The station's key state on Qt: keys come from the key events the station's windows
// receive, Ctrl included; a tap between two polls is reported once; everything is forgotten
// when the station loses the keyboard.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include "core/scenario/input_simulation.h"
#include "core/scenario/scenario_ports.h"
#include "ui/qt_key_state.h"

using namespace darvent;

namespace {

// The simulation's journal port; the key state is what is looked at here.
class NoJournal final : public ScenarioEventJournal {
public:
    void runStarted() override {}
    void runStopped() override {}
    void runPaused() override {}
    void runResumed() override {}
    void sourceContact(Source, int, const std::string&) override {}
    void stepActivated(Source, int, int) override {}
    void inputSimulationOn() override {}
    void inputSimulationOff() override {}
};

enum class KeyboardLoss { AnotherProgram, OtherWindowActivated, PopupOpened };

} // namespace

Q_DECLARE_METATYPE(KeyboardLoss)

class QtKeyStateTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName("station");
        m_window->resize(200, 100);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // Events go to the window as the window system delivers them, not straight to a widget.
    QWindow* window() const { return m_window->windowHandle(); }

    void keysFollowTheirEventsAndEachPressIsReportedOnce()
    {
        QtKeyState keys;
        struct Case {
            Qt::Key qtKey;
            Key key;
        };
        for (const Case& c : {Case{Qt::Key_Control, Key::Control}, Case{Qt::Key_F1, Key::F1}, Case{Qt::Key_F2, Key::F2}}) {
            QTest::keyPress(window(), c.qtKey);
            QVERIFY(keys.isDown(c.key));
            QVERIFY(keys.wasPressedSinceLastQuery(c.key));
            QVERIFY(!keys.wasPressedSinceLastQuery(c.key)); // taken by the first query
            QVERIFY(keys.isDown(c.key));
            QTest::keyRelease(window(), c.qtKey);
            QVERIFY(!keys.isDown(c.key));
            // A tap between two queries: up again, but reported as pressed, once.
            QTest::keyClick(window(), c.qtKey);
            QVERIFY(!keys.isDown(c.key));
            QVERIFY(keys.wasPressedSinceLastQuery(c.key));
            QVERIFY(!keys.wasPressedSinceLastQuery(c.key));
        }
    }

    void ctrlF1TapBetweenTwoPollsOpensThePanels()
    {
        QtKeyState keys;
        NoJournal journal;
        InputSimulation simulation(journal);
        simulation.pollKeys(keys);
        // Ctrl down, F1 down and up, Ctrl up, all before the next poll.
        QTest::keyClick(window(), Qt::Key_F1, Qt::ControlModifier);
        QVERIFY(!keys.isDown(Key::Control) && !keys.isDown(Key::F1));
        simulation.pollKeys(keys);
        QVERIFY(simulation.simulationPanelsVisible.get());
        simulation.pollKeys(keys);
        QVERIFY(simulation.simulationPanelsVisible.get());
    }

    void ctrlHeldForAnotherProgramDoesNotCount()
    {
        QtKeyState keys;
        NoJournal journal;
        InputSimulation simulation(journal);
        QTest::keyPress(window(), Qt::Key_F1);
        // A click on the station while Ctrl is held for another program: the window system
        // reports Ctrl with the pointer events, but no Ctrl key event reaches the station.
        QTest::mouseClick(window(), Qt::LeftButton, Qt::ControlModifier, QPoint(30, 30));
        QVERIFY(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
        simulation.pollKeys(keys);
        QVERIFY(keys.isDown(Key::F1));
        QVERIFY(!keys.isDown(Key::Control));
        QVERIFY(!simulation.simulationPanelsVisible.get());
        QTest::keyRelease(window(), Qt::Key_F1);
    }

    void keysAreForgottenWhenTheStationLosesTheKeyboard_data()
    {
        QTest::addColumn<KeyboardLoss>("loss");
        QTest::newRow("another program takes the keyboard") << KeyboardLoss::AnotherProgram;
        QTest::newRow("another window is activated") << KeyboardLoss::OtherWindowActivated;
        QTest::newRow("a popup takes the keyboard") << KeyboardLoss::PopupOpened;
    }
    void keysAreForgottenWhenTheStationLosesTheKeyboard()
    {
        QFETCH(KeyboardLoss, loss);
        QtKeyState keys;
        NoJournal journal;
        InputSimulation simulation(journal);
        QTest::keyPress(window(), Qt::Key_F1);
        simulation.pollKeys(keys);
        QVERIFY(keys.isDown(Key::F1));

        // F1 is let go after the station lost the keyboard: its release goes elsewhere.
        QWidget other;
        switch (loss) {
        case KeyboardLoss::AnotherProgram:
            // What Qt announces when the window system gives the keyboard to another program
            // (the offscreen platform of the tests has no other program to give it to).
            emit qApp->applicationStateChanged(Qt::ApplicationInactive);
            break;
        case KeyboardLoss::OtherWindowActivated:
            other.resize(100, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!m_window->isActiveWindow());
            break;
        case KeyboardLoss::PopupOpened:
            other.setWindowFlags(Qt::Popup);
            other.resize(100, 100);
            other.show();
            QTRY_VERIFY(QGuiApplication::focusWindow() == other.windowHandle());
            // The popup's own keys count: Ctrl pressed and let go in it.
            QTest::keyPress(other.windowHandle(), Qt::Key_Control);
            QVERIFY(keys.isDown(Key::Control));
            QTest::keyRelease(other.windowHandle(), Qt::Key_Control);
            QVERIFY(!keys.isDown(Key::Control));
            other.hide();
            break;
        }
        QVERIFY(!keys.isDown(Key::F1));
        QVERIFY(!keys.wasPressedSinceLastQuery(Key::F1));

        // Back in the station, Ctrl alone opens nothing.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyPress(window(), Qt::Key_Control);
        simulation.pollKeys(keys);
        QVERIFY(keys.isDown(Key::Control));
        QVERIFY(!keys.isDown(Key::F1));
        QVERIFY(!simulation.simulationPanelsVisible.get());
        QTest::keyRelease(window(), Qt::Key_Control);
    }

private:
    std::unique_ptr<QWidget> m_window;
};

QTEST_MAIN(QtKeyStateTest)
#include "test_qt_key_state.moc"

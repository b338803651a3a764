// The name editor on "Контроль" keeps the keyboard while a rename is open: a second right
// click, on another device panel, leaves the typing in the editor, and Enter renames the
// device the rename was opened for.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>

#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "ui/control/device_panel.h"
#include "ui/main_window.h"

using namespace darvent;

namespace {

struct Rig {
    Rig()
    {
        scheduler.createStationTimers();
        station = std::make_unique<Station>(fakes.environment(scheduler, driver, ports));
        station->create();
        window = std::make_unique<MainWindow>(station->views());
    }
    ~Rig() { window.reset(); }

    DevicePanelWidget* panel(const char* name) const { return window->findChild<DevicePanelWidget*>(name); }

    ManualScheduler scheduler;
    StationFakes fakes;
    FakeAdapterDriver driver;
    FakeSerialPorts ports;
    std::unique_ptr<Station> station;
    std::unique_ptr<MainWindow> window;
};

// The operator's right click at `at` on a panel, the pointer having moved there first.
void rightClick(DevicePanelWidget* panel, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseClick(panel, Qt::RightButton, {}, at);
}

} // namespace

class NameEditorFocusTest : public QObject {
    Q_OBJECT
private slots:
    void editorKeepsTheKeyboardOverASecondRightClick_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("another block") << "Panel20";
        QTest::newRow("a console") << "Panel146";
        QTest::newRow("the same panel") << "Panel12";
    }

    void editorKeepsTheKeyboardOverASecondRightClick()
    {
        QFETCH(QString, second);
        Rig rig;
        rig.window->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.window->findChild<QTabWidget*>()->setCurrentWidget(rig.window->findChild<QWidget*>("TabSheet1"));
        auto* editor = rig.window->findChild<QLineEdit*>("NameDevice");
        DevicePanelWidget* first = rig.panel("Panel12");
        QVERIFY(first && editor);

        rightClick(first, QPoint(10, 5));
        QVERIFY(editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor);
        const QPoint opened = editor->pos();

        rightClick(rig.panel(second.toLatin1().constData()), QPoint(30, 20));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->pos(), opened); // one rename at a time
        QCOMPARE(QApplication::focusWidget(), editor);

        // Keys go where the focus is, as the operator's typing does.
        editor->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "Pump 2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(first->text(), QString("Pump 2"));
        if (second != "Panel12")
            QVERIFY(rig.panel(second.toLatin1().constData())->text() != QString("Pump 2"));
    }
};

QTEST_MAIN(NameEditorFocusTest)
#include "test_name_editor_focus.moc"

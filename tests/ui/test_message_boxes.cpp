// Where the station's boxes come up: a box asked for during start-up, before the main window
// exists, stands on top of the main window once it is up, owned by it and active; a start
// that ends over a box that waits shows what waited with it; and a box is wide enough for its
// title in a title bar.
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/station_run.h"
#include "core/link/adapter_manager.h"
#include "core/station/station.h"
#include "core/timing/timer_table.h"
#include "support/fake_adapter_driver.h"
#include "support/station_fakes.h"
#include "ui/main_window.h"
#include "ui/qt_services.h"
#include "ui/window_fit.h"

using namespace darvent;

namespace {

QList<QMessageBox*> visibleBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

MainWindow* visibleMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void startUpErrorStandsOnTopOfTheMainWindow()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        StationFakes fakes;
        QtDialogs dialogs;
        fakes.dialogsInUse = &dialogs;
        FakeAdapterDriver driver;
        driver.adapters = {{"KC adapter"}};
        driver.rateError = LineError::IoError; // reported while the station is created
        FakeSerialPorts ports;
        Station station(fakes.environment(scheduler, driver, ports));
        DeferredHelp help;

        // Watch the start from the event loop: the boxes, once there, and the main window.
        MainWindow* window = nullptr;
        bool boxBeforeWindow = false;
        bool onTop = false;
        QStringList said;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            window = visibleMainWindow();
            const QList<QMessageBox*> boxes = visibleBoxes();
            if (!window) {
                boxBeforeWindow = boxBeforeWindow || !boxes.isEmpty();
                return;
            }
            if (boxes.isEmpty() || !boxes.contains(QApplication::activeWindow()))
                return;
            watch.stop();
            onTop = true;
            for (QMessageBox* box : boxes) {
                said << box->text();
                onTop = onTop && box->parentWidget() == window && box->windowHandle() &&
                        box->windowHandle()->transientParent() == window->windowHandle() &&
                        box->windowModality() == Qt::WindowModal;
            }
            for (QMessageBox* box : boxes)
                box->close();
            QTimer::singleShot(0, window, [window] { window->close(); });
        });
        watch.start();
        // The closing window asks "Сохранить настройки?": the answer is "No".
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (question && question->text() == QString("Сохранить настройки?"))
                question->done(QMessageBox::No);
        });
        answer.start();
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
        });
        guard.start(5000);

        const int rc = runStation(StationRun{
            station, dialogs, help, HelpLocator(HelpLocations{"/nonexistent", "", ""}), [] { return false; }, {}});
        QCOMPARE(rc, 0);
        QVERIFY(!boxBeforeWindow);
        // The adapter's error of the start, and beside it the first activation's own box
        // (no Config.ini), all on the main window.
        const QStringList adapterErrors =
            said.filter(QRegularExpression("^" + QRegularExpression::escape(QString::fromStdString(
                                                     lineErrorText(LineOperation::SetRate, LineError::IoError)))));
        QVERIFY2(!adapterErrors.isEmpty(), qPrintable(said.join(" | ")));
        QVERIFY2(onTop, qPrintable(said.join(" | ")));
    }

    void aStartEndingOverABoxThatWaitsShowsWhatWaitedWithIt()
    {
        QtDialogs dialogs;
        dialogs.inform("Ошибка ввода/вывода: не удалось создать файл журнала", DialogIcon::Error);
        QVERIFY(visibleBoxes().isEmpty()); // no window to stand on yet
        QStringList seen;
        QTimer::singleShot(0, [&] {
            for (QMessageBox* b : visibleBoxes())
                seen << b->text();
            if (auto* waiting = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                waiting->done(QMessageBox::Ok);
        });
        dialogs.informAndWait("Порты ненастроены", DialogIcon::None);
        seen.sort();
        QCOMPARE(seen, (QStringList{"Ошибка ввода/вывода: не удалось создать файл журнала", "Порты ненастроены"}));
        for (QMessageBox* b : visibleBoxes())
            b->close();
    }

    void boxIsWideEnoughForItsTitle()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        dialogs.inform("Файл не существует", DialogIcon::None);
        QMessageBox* box = nullptr;
        for (QMessageBox* b : visibleBoxes())
            if (b->text() == QString("Файл не существует"))
                box = b;
        QVERIFY(box);
        // A title bar sets its title larger and bold, and has the window's icon and its
        // buttons beside it (about 160 pixels on the common desktops).
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(QFontInfo(titleFont).pointSizeF() * 1.25);
        const int titleBar = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 160;
        QVERIFY2(box->width() >= titleBar,
                 qPrintable(QString("box %1 wide, title bar needs %2").arg(box->width()).arg(titleBar)));
        box->close();
    }

    void boxReadsAtThePageFactor()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        const double design = QFontInfo(QApplication::font()).pointSizeF();
        const auto boxWith = [](const char* text) -> QMessageBox* {
            for (QMessageBox* b : visibleBoxes())
                if (b->text() == QString::fromUtf8(text))
                    return b;
            return nullptr;
        };
        PageFactor::set(2.0);
        dialogs.inform("Файл не существует", DialogIcon::None);
        QMessageBox* box = boxWith("Файл не существует");
        QVERIFY(box);
        double points = QFontInfo(box->font()).pointSizeF();
        QVERIFY2(points > design * 1.8, qPrintable(QString("box %1 pt, page text %2 pt").arg(points).arg(design * 2)));
        PageFactor::set(1.0);
        box->close();
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "test_message_boxes.moc"

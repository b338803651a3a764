// Every window the station opens besides its main window (the journal archive, the block
// status, the simulator, the file dialogs, the boxes) opens within the free area of the
// screen the main window is on, the station's own ones at the page factor; the file
// dialogs are titled with what they do and show their columns whole at every factor.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <functional>

#include "core/audio/player_view.h"
#include "core/config/settings_tab_model.h"
#include "core/journal/journal_reader.h"
#include "offscreen_screens.h"
#include "platform/sim/controller_model.h"
#include "platform/sim/modbus_device_model.h"
#include "platform/sim/sim_adapter_driver.h"
#include "station_window_rig.h"
#include "ui/audio/qt_message_file_dialog.h"
#include "ui/block_status/block_status_window.h"
#include "ui/qt_services.h"
#include "ui/settings/journal_archive_window.h"
#include "ui/sim/sim_window.h"
#include "ui/station_style.h"
#include "ui/window_fit.h"

using namespace darvent;
using darvent::test::settle;

namespace {

QScreen* screenOfSize(QSize size)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().size() == size)
            return screen;
    return nullptr;
}

QString rect(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// Runs what opens a modal window and looks at that window once it is up, then closes it.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 3000))
            return;
        if (modal) {
            settle();
            look(modal);
            looked = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    open();
    QVERIFY2(looked, "no modal window came up");
}

// The window's frame within the free area of the screen.
void verifyOnScreen(const QWidget* window, const QScreen* on, const char* what)
{
    QVERIFY2(window->isVisible(), what);
    QVERIFY2(window->screen() == on, what);
    QVERIFY2(on->availableGeometry().contains(window->frameGeometry()),
             qPrintable(QString("%1: frame %2 on %3").arg(what, rect(window->frameGeometry()), rect(on->availableGeometry()))));
}

// The page factor, or (where the window would not fit at that) somewhat less.
void verifyScaled(const QWidget* window, double factor, const char* what, bool mayShrink = false)
{
    const WindowScaler* scaler = WindowScaler::of(window);
    QVERIFY2(scaler, what);
    if (mayShrink) {
        QVERIFY2(scaler->factor() <= factor + 1e-9 && scaler->factor() >= factor * 0.8,
                 qPrintable(QString("%1 at %2 for a page factor of %3").arg(what).arg(scaler->factor()).arg(factor)));
        factor = scaler->factor();
    } else {
        QCOMPARE(scaler->factor(), factor);
    }
    const double expected = QApplication::font().pointSizeF() * factor;
    QVERIFY2(std::abs(window->font().pointSizeF() - expected) < 0.05,
             qPrintable(QString("%1: %2 pt, expected %3").arg(what).arg(window->font().pointSizeF()).arg(expected)));
}

// A folder as the operator keeps it: a sub-folder, a settings file of 40 KB, a message.
struct Folder {
    Folder()
    {
        QDir(dir.path()).mkpath("Настройки объекта");
        for (const auto& [name, size] : {std::pair<const char*, int>{"Config.ini", 41000},
                                         {"Пожарная тревога.mp3", 2048000},
                                         {"Выборка журналов.txt", 12000},
                                         {"Выборка журналов.pdf", 150000}}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(size, 'x'));
        }
    }
    QTemporaryDir dir;
};

// Every cell of the file list whole: each column at least as wide as its widest text and
// its caption, in the list's own font.
void verifyColumnsWhole(QFileDialog* dialog, double factor)
{
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    QVERIFY(tree);
    QVERIFY2(tree->isVisible(), "the list shows details");
    QAbstractItemModel* model = tree->model();
    QVERIFY(QTest::qWaitFor([&] { return model->rowCount(tree->rootIndex()) >= 2; }, 5000));
    settle();
    const double expected = QApplication::font().pointSizeF() * factor;
    QVERIFY2(std::abs(tree->font().pointSizeF() - expected) < 0.05,
             qPrintable(QString("list at %1 pt, expected %2").arg(tree->font().pointSizeF()).arg(expected)));
    const QFontMetrics metrics(tree->font());
    QHeaderView* header = tree->header();
    bool sawFolder = false;
    for (int column = 1; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        int widest = QFontMetrics(header->font()).horizontalAdvance(model->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
            const QString text = model->index(row, column, tree->rootIndex()).data().toString();
            widest = std::max(widest, metrics.horizontalAdvance(text));
            if (text == QStringLiteral("Папка"))
                sawFolder = true;
            QVERIFY2(text != QStringLiteral("Folder"), "the kind of a folder in English");
        }
        QVERIFY2(header->sectionSize(column) >= widest,
                 qPrintable(QString("column %1 (%2): %3 px for %4 px of text")
                                .arg(column)
                                .arg(model->headerData(column, Qt::Horizontal).toString())
                                .arg(header->sectionSize(column))
                                .arg(widest)));
    }
    QVERIFY2(sawFolder, "a folder's kind reads \"Папка\"");
}

} // namespace

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStationLook(*qApp); }

    void everyWindowOpensWithinTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        for (QSize size : test::stationScreens())
            QTest::newRow(qPrintable(QString("%1x%2").arg(size.width()).arg(size.height()))) << size;
    }

    void everyWindowOpensWithinTheScreen()
    {
        QFETCH(QSize, screen);
        QScreen* on = screenOfSize(screen);
        QVERIFY(on);
        test::StationWindowRig rig;
        MainWindow& window = *rig.window;
        window.setScreen(on);
        window.move(on->availableGeometry().topLeft());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        const double f = window.pageScale();
        QCOMPARE(PageFactor::value(), f);

        // The journal archive, from the settings page.
        Folder folder;
        QVERIFY(QDir::setCurrent(folder.dir.path()));
        const auto reader = makePosixJournalReader();
        const JournalArchiveSource source{*reader, folder.dir.path().toStdString(), RegionalFormats::russian()};
        auto* archive = new JournalArchiveWindow(source, &window);
        archive->show();
        settle();
        verifyOnScreen(archive, on, "archive");
        verifyScaled(archive, f, "archive");
        // Its buttons all on the screen, the close button among them.
        for (const char* name : {"ButtonArchiveExportPdf", "ButtonArchiveClose", "CheckArchiveAllFiles", "CheckArchiveTo"}) {
            auto* control = archive->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), name);
            const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(on->availableGeometry().contains(global), qPrintable(QString("%1 at %2").arg(name, rect(global))));
        }

        // The archive's export dialog.
        whileModal([&] { archive->findChild<QPushButton*>("ButtonArchiveExportPdf")->click(); },
                   [&](QWidget* dialog) { verifyOnScreen(dialog, on, "export dialog"); });
        archive->close();

        // The block status, as a double click on a block opens it (without its own wait).
        BlockStatusWindow* status = window.blockStatusWindow();
        status->show();
        settle();
        verifyOnScreen(status, on, "block status");
        verifyScaled(status, f, "block status");
        status->hide();

        // The demo's simulator, with the ModBus device: the largest of them.
        ControllerModel model;
        ModbusDeviceModel device;
        SimAdapterDriver driver(model, [] { return std::int64_t{0}; });
        SimWindow sim(driver, model, nullptr, &device);
        // It stands by itself: placed on the screen by its corner, as a desktop would.
        sim.setScreen(on);
        sim.move(on->availableGeometry().topLeft() + QPoint(40, 40));
        sim.show();
        settle();
        verifyOnScreen(&sim, on, "simulator");
        verifyScaled(&sim, f, "simulator", true);
        // Its frame log is on the screen too, not below the edge.
        auto* log = sim.findChild<QWidget*>("SimCommandLog");
        QVERIFY(log && log->isVisible());
        const QRect logRect(log->mapToGlobal(QPoint(0, 0)), log->size());
        QVERIFY2(on->availableGeometry().contains(logRect), qPrintable(rect(logRect)));
        sim.close();

        // The file dialogs and a box.
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&window);
        whileModal([&] { dialogs.chooseOpenFile("Загрузить настройки", "ini (*.ini)"); },
                   [&](QWidget* dialog) { verifyOnScreen(dialog, on, "load dialog"); });
        whileModal([&] { dialogs.chooseSaveFile("Сохранить настройки", "ini (*.ini)", "ini"); },
                   [&](QWidget* dialog) { verifyOnScreen(dialog, on, "save dialog"); });
        QtMessageFileDialog messages;
        messages.setParent(&window);
        whileModal([&] { messages.chooseFiles("Выбрать сообщения", "mp3", "*.mp3"); },
                   [&](QWidget* dialog) { verifyOnScreen(dialog, on, "messages dialog"); });
        whileModal([&] { dialogs.informAndWait("Файл не существует", DialogIcon::None); },
                   [&](QWidget* box) { verifyOnScreen(box, on, "box"); });
        dialogs.setOwnerWindow(nullptr);
    }

    // Titled with what they do; their size, kind and date whole at the factor of a small
    // and of a large screen.
    void fileDialogsSayWhatTheyDo_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        const QStringList titles{"Загрузить настройки", "Сохранить настройки", "Выбрать сообщения", "Экспорт в текст",
                                 "Экспорт в PDF"};
        for (double factor : {1.0, 2.0})
            for (int which = 0; which < titles.size(); ++which)
                QTest::newRow(qPrintable(QString("%1 at %2").arg(titles[which]).arg(factor)))
                    << factor << which << titles[which];
    }

    void fileDialogsSayWhatTheyDo()
    {
        QFETCH(double, factor);
        QFETCH(int, which);
        QFETCH(QString, title);
        PageFactor::set(factor);
        Folder folder;
        QVERIFY(QDir::setCurrent(folder.dir.path()));
        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        // The titles come from what the station asks for: the settings page's buttons, the
        // player's "add", the archive's export buttons.
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        QtMessageFileDialog messages;
        messages.setParent(&owner);
        const auto reader = makePosixJournalReader();
        const JournalArchiveSource source{*reader, folder.dir.path().toStdString() + "/Logs Recording",
                                          RegionalFormats::russian()};
        JournalArchiveWindow archive(source, &owner);
        const std::function<void()> open[] = {
            [&] { dialogs.chooseOpenFile(kSettingsLoadTitle, kSettingsDialogFilter); },
            [&] { dialogs.chooseSaveFile(kSettingsSaveTitle, kSettingsDialogFilter, kSettingsDefaultSuffix); },
            [&] { messages.chooseFiles(player_text::kOpenTitle, player_text::kOpenFilterName, player_text::kOpenPattern); },
            [&] { archive.findChild<QPushButton*>("ButtonArchiveExportText")->click(); },
            [&] { archive.findChild<QPushButton*>("ButtonArchiveExportPdf")->click(); },
        };
        whileModal(open[which], [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), title);
            // The archive proposes a file in the home folder; the list is looked at here.
            dialog->setDirectory(folder.dir.path());
            verifyColumnsWhole(dialog, factor);
        });
        PageFactor::set(1.0);
    }
};

DARVENT_TEST_MAIN_ON_STATION_SCREENS(WindowFitTest)
#include "test_window_fit.moc"

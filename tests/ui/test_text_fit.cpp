// Every caption of every tab and window reads whole: at the design scale and scaled, no
// label, button, check box, group title or drop-down entry is narrower than its text, and no
// text runs into another or under a control. The hidden simulation panels are open, the
// devices carry names as long as the demo's, the settings captions their longest values.
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "core/state/name_editor.h"
#include "platform/sim/modbus_device_model.h"
#include "station_window_rig.h"
#include "text_fit.h"
#include "ui/block_status/block_status_window.h"
#include "ui/sim/sim_window.h"
#include "ui/station_style.h"

using namespace darvent;
using darvent::test::settle;

namespace {

void nameDevices(StateControls& controls)
{
    const char* consoles[] = {"Пост охраны", "Диспетчерская"};
    const char* blocks[] = {"Вестибюль",     "Коридор 1 эт.", "Лестница А", "Лестница Б",
                            "Зал заседаний", "Столовая",      "Склад",      "Проходная"};
    // As the operator renames: a right click on the panel, the name, Enter.
    const auto rename = [&controls](int device, const char* name) {
        controls.panelMouseDown(device, MouseButton::Right);
        controls.editorTextChanged(name);
        controls.editorKeyDown(kEnterKey);
    };
    for (int m = 0; m < 2; ++m)
        rename(consoleDevice(m + 1), consoles[m]);
    for (int n = 0; n < 8; ++n)
        rename(blockDevice(n + 1), blocks[n]);
}

// Track bars at their far end give their captions the most digits.
void longestSettingsCaptions(QWidget* window)
{
    for (const char* name : {"Transparent_form2", "SetPauseMessage", "SetDelayPlay", "SetTimeDeleteLogs"}) {
        auto* track = window->findChild<QSlider*>(name);
        QVERIFY2(track, name);
        track->setValue(track->maximum());
    }
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStationLook(*qApp); }

    void everyCaptionReadsWhole_data()
    {
        QTest::addColumn<QSize>("window");
        // 1280 x 800 draws the pages at their design size; the others scale them.
        QTest::newRow("design 1280x800") << QSize(1280, 800);
        for (QSize size : {QSize(1024, 768), QSize(1366, 768), QSize(1440, 900), QSize(1920, 1080), QSize(2560, 1440)})
            QTest::newRow(qPrintable(QString("scaled %1x%2").arg(size.width()).arg(size.height()))) << size;
    }

    void everyCaptionReadsWhole()
    {
        QFETCH(QSize, window);
        test::StationWindowRig rig;
        QVERIFY(rig.created);
        MainWindow& main = *rig.window;
        main.show();
        settle();
        // The window as a screen of that size gives it.
        main.setWindowState(Qt::WindowNoState);
        main.resize(window);
        settle();
        QCOMPARE(main.size(), window);
        nameDevices(rig.sim.station.views().state.controls);
        rig.sim.station.views().scenarios.simulation.simulationPanelsVisible.set(true);
        rig.sim.station.views().scenarios.simulation.monitorPanelsVisible.set(true);
        longestSettingsCaptions(&main);
        rig.progress.caption.set("Загрузка управления");
        rig.progress.visible.set(true);
        settle();

        test::TextFit fit;
        const QString scale = QString("scale %1").arg(main.pageScale(), 0, 'f', 3);
        auto* pages = main.findChild<QTabWidget*>("PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            settle();
            fit.walk(pages->widget(i), scale + ", " + pages->tabText(i).trimmed());
        }
        // The strip cuts its captions with "…" where the window is short of room for them all.
        fit.walk(main.findChild<QWidget*>("StatusStrip"), scale + ", status strip", true);
        QStringList walked{
            "Panel144", "Panel145", "Panel1",    "LabelBROADCAST", "Label583", "Label46",     "Button1",
            "Button2",  "Button10", "Label1968", "LabelPriority",  "Label640", "LabelParity", "ind_set_drive_caption",
            "Label641", "Label652", "Label1",    "Label591"};

        if (window == QSize(1280, 800)) {
            QCOMPARE(main.pageScale(), 1.0);
            // The windows beside the main one keep their own size.
            BlockStatusWindow* block = main.blockStatusWindow();
            block->show();
            settle();
            fit.walk(block, "block status window");
            block->hide();
            ModbusDeviceModel device;
            SimWindow sim(rig.sim.driver, rig.sim.model, nullptr, &device);
            sim.show();
            settle();
            fit.walk(&sim, "simulator window");
            walked << "Panel70"
                   << "SimDkSelected"
                   << "SimBlockBattery"
                   << "SimMbException";
        } else {
            QVERIFY(main.pageScale() != 1.0);
        }
        for (const QString& name : walked)
            QVERIFY2(fit.measured().contains(name), qPrintable(name + " was not measured"));
        if (!fit.problems().isEmpty())
            qWarning().noquote() << fit.problems().join('\n');
        QVERIFY2(fit.problems().isEmpty(),
                 qPrintable(QString("%1 captions cut or covered").arg(fit.problems().size())));
    }
};

QTEST_MAIN(TextFitTest)
#include "test_text_fit.moc"

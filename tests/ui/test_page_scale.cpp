// The pages scale by one factor to the area the window gets: on every screen from 1024 x 768
// to 2560 x 1440 the main window is maximised within the screen, every control of every page
// lies in the visible area, text is drawn at the scaled size, and the settings job's caption
// and gauge never change the window's size.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>

#include "core/state/device_panels.h"
#include "core/state/name_editor.h"
#include "offscreen_screens.h"
#include "station_window_rig.h"
#include "ui/control/device_panel.h"
#include "ui/page_scaler.h"
#include "ui/station_style.h"
#include "ui/widgets.h"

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

// The window shown on a screen, as the station starts: its first activation maximises it.
void showOn(MainWindow& window, QScreen* screen)
{
    window.setScreen(screen);
    window.move(screen->availableGeometry().topLeft());
    window.show();
    settle();
}

QRect scaledByEdges(const QRect& r, double f)
{
    const int left = int(std::lround(r.left() * f));
    const int top = int(std::lround(r.top() * f));
    return QRect(left, top, int(std::lround((r.left() + r.width()) * f)) - left,
                 int(std::lround((r.top() + r.height()) * f)) - top);
}

// Controls of a page outside the page's rectangle; what a scroll box inside the page scrolls
// is its own business.
QStringList outside(QWidget* page)
{
    QStringList out;
    const QRect area = page->rect();
    QList<QWidget*> todo{page};
    while (!todo.isEmpty()) {
        QWidget* w = todo.takeFirst();
        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (!c || c->isWindow() || !c->isVisibleTo(page))
                continue;
            const QRect r(c->mapTo(page, QPoint(0, 0)), c->size());
            if (!area.contains(r))
                out << QString("%1 at %2,%3 %4x%5")
                           .arg(c->objectName())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height());
            auto* scroll = qobject_cast<QAbstractScrollArea*>(c);
            if (!scroll)
                todo << c;
        }
        // The page itself may be a scroll area: its canvas counts, through the viewport.
        if (auto* pageScroll = qobject_cast<QScrollArea*>(w); pageScroll && w == page && pageScroll->widget())
            todo << pageScroll->widget();
    }
    return out;
}

} // namespace

class PageScaleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        applyStationLook(*qApp);
        QCOMPARE(QGuiApplication::screens().size(), qsizetype(test::stationScreens().size()));
    }

    // The scaler on a small page: places, size limits, own and inherited fonts in points and
    // pixels, a scroll area's content, the style's sizes; and back to the design at 1.
    void scalerTakesEveryControlByTheFactorAndBack()
    {
        QWidget page;
        page.resize(400, 200);
        auto* label = makeLabel("Sized", "Подпись", &page);
        label->setGeometry(10, 20, 100, 18);
        auto* bold = makeLabel("Fitting", "Шаг", &page);
        setTextLook(bold, true);
        bold->move(120, 20);
        auto* small = makeLabel("Small", "In1", &page);
        setTextLook(small, false, 9);
        small->setGeometry(10, 50, 30, 12);
        auto* lamp = new Lamp("Lamp", &page);
        lamp->move(50, 60);
        auto* box = new QCheckBox(&page);
        box->setObjectName("Box");
        box->move(80, 60);
        auto* scroll = new QScrollArea(&page);
        scroll->setGeometry(200, 40, 150, 120);
        auto* content = new QWidget;
        content->setFixedSize(300, 300);
        auto* inside = makeLabel("Inside", "ZB1", content);
        inside->setGeometry(10, 10, 40, 18);
        scroll->setWidget(content);
        auto* scaler = new PageScaler(&page, true);
        const double design = page.font().pointSizeF();
        const QRect boldDesign(bold->pos(), bold->sizeHint());
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);

        scaler->setFactor(1.5);
        QCOMPARE(label->geometry(), QRect(15, 30, 150, 27));
        QCOMPARE(small->geometry(), QRect(15, 75, 45, 18));
        QCOMPARE(lamp->size(), QSize(18, 18));
        QCOMPARE(lamp->pos(), QPoint(75, 90));
        QCOMPARE(scroll->geometry(), QRect(300, 60, 225, 180));
        QCOMPARE(content->size(), QSize(450, 450));
        QCOMPARE(inside->geometry(), QRect(15, 15, 60, 27));
        QCOMPARE(label->font().pointSizeF(), design * 1.5);
        QCOMPARE(inside->font().pointSizeF(), design * 1.5);
        QCOMPARE(bold->font().pointSizeF(), design * 1.5);
        QVERIFY(bold->font().bold());
        QCOMPARE(small->font().pixelSize(), 14);
        // A caption placed but never sized takes its text's size at the scaled font.
        QCOMPARE(bold->pos(), QPoint(180, 30));
        QCOMPARE(bold->size(), bold->sizeHint());
        QCOMPARE(box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box), int(std::lround(indicator * 1.5)));
        QCOMPARE(box->size(), box->sizeHint());

        // A control moved at run time keeps its new design place across factors.
        scaler->place(label, QRect(40, 100, 100, 18));
        QCOMPARE(label->geometry(), QRect(60, 150, 150, 27));
        QCOMPARE(scaler->toDesign(QPoint(61, 151)), QPoint(41, 101));

        scaler->setFactor(1.0);
        QCOMPARE(label->geometry(), QRect(40, 100, 100, 18));
        QCOMPARE(small->geometry(), QRect(10, 50, 30, 12));
        QCOMPARE(lamp->geometry(), QRect(50, 60, 12, 12));
        QCOMPARE(content->size(), QSize(300, 300));
        QCOMPARE(QRect(bold->pos(), bold->size()), boldDesign);
        QCOMPARE(label->font().pointSizeF(), design);
        QCOMPARE(small->font().pixelSize(), 9);
        QCOMPARE(box->style(), QApplication::style());
    }

    void mainWindowFitsEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        for (QSize size : test::stationScreens())
            QTest::newRow(qPrintable(QString("%1x%2").arg(size.width()).arg(size.height()))) << size;
    }

    void mainWindowFitsEveryScreen()
    {
        QFETCH(QSize, screen);
        QScreen* on = screenOfSize(screen);
        QVERIFY(on);
        test::StationWindowRig rig;
        QVERIFY(rig.created);
        MainWindow& window = *rig.window;
        showOn(window, on);

        // Maximised, the whole window on its screen.
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY2(on->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));

        // One factor, the largest the page area allows (within the slack that keeps it still).
        auto* pages = window.findChild<QTabWidget*>("PageControl1");
        const QSize area = pages->widget(0)->size();
        const QSize design = window.designPageSize();
        const double fit = std::min(double(area.width()) / design.width(), double(area.height()) / design.height());
        const double f = window.pageScale();
        QVERIFY2(f <= fit + 1e-9 && f >= fit * 0.98, qPrintable(QString("factor %1, area allows %2").arg(f).arg(fit)));
        if (screen.width() == 1024)
            QVERIFY2(std::abs(f - 0.8) < 0.01, qPrintable(QString::number(f))); // the 4/5 of a 1024-pixel screen
        if (screen.width() >= 1920)
            QVERIFY(f >= 1.45);

        // Every control of every page in the visible area, no page scrolled.
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            settle();
            QWidget* page = pages->widget(i);
            if (auto* scroll = qobject_cast<QScrollArea*>(page)) {
                QVERIFY2(!scroll->horizontalScrollBar()->isVisible() && !scroll->verticalScrollBar()->isVisible(),
                         qPrintable(page->objectName()));
            }
            const QStringList out = outside(page);
            QVERIFY2(out.isEmpty(), qPrintable(page->objectName() + ": " + out.join("; ")));
        }

        // Text at the scaled size: own fonts, inherited fonts, pixel fonts, the tab bar, the strip.
        const double points = QApplication::font().pointSizeF() * f;
        for (const char* name : {"IndPriority_DK", "LabelSP1_1", "Label586", "LabelPriority", "Panel1"}) {
            auto* w = window.findChild<QWidget*>(name);
            QVERIFY2(w, name);
            QVERIFY2(std::abs(w->font().pointSizeF() - points) < 0.01,
                     qPrintable(QString("%1: %2 pt, expected %3").arg(name).arg(w->font().pointSizeF()).arg(points)));
        }
        QCOMPARE(pages->tabBar()->font().pointSizeF(), points);
        QCOMPARE(window.findChild<QLabel*>("Label581")->font().pixelSize(), int(std::lround(19 * f)));
        QCOMPARE(window.findChild<QWidget*>("Panel12")->geometry(),
                 scaledByEdges(QRect(334 + 115 * 3, 20 + 80, 110, 40), f));

        // The settings job's caption and gauge, however long the caption, leave the window be.
        const QRect before = window.geometry();
        rig.progress.caption.set("Загрузка настроек: плейлист, сценарии, каналы, устройства, журнал, адреса");
        rig.progress.percent.set(40);
        rig.progress.visible.set(true);
        settle();
        QVERIFY(window.findChild<QProgressBar*>("Gauge1")->isVisible());
        auto* caption = window.findChild<QLabel*>("Label591");
        QVERIFY(caption && caption->isVisible());
        QCOMPARE(window.geometry(), before);
        QVERIFY(on->availableGeometry().contains(window.frameGeometry()));
        rig.progress.visible.set(false);
        settle();
        QCOMPARE(window.geometry(), before);
    }

    // A scaled page changes the font and style of its 256 scenario lists; the lists build
    // their popups (frame, list view, scroll bars) only when opened, with the page's font and
    // style then.
    void scenarioListsBuildTheirPopupOnlyWhenOpened()
    {
        test::StationWindowRig rig;
        MainWindow& window = *rig.window;
        showOn(window, screenOfSize(QSize(1920, 1080)));
        const double f = window.pageScale();
        QVERIFY(f > 1.4);
        const QList<QComboBox*> lists = window.findChildren<QComboBox*>(QRegularExpression("^(N_Message|CountPovt)"));
        QCOMPARE(lists.size(), 256);
        for (QComboBox* list : lists)
            QVERIFY2(list->findChildren<QWidget*>().isEmpty(), qPrintable(list->objectName()));
        QComboBox* repeat = window.findChild<QComboBox*>("CountPovt1_1");
        window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(2);
        settle();
        repeat->showPopup();
        settle();
        QCOMPARE(repeat->view()->font().pointSizeF(), repeat->font().pointSizeF());
        QVERIFY(std::abs(repeat->font().pointSizeF() - QApplication::font().pointSizeF() * f) < 0.01);
        QCOMPARE(repeat->view()->style(), repeat->style());
        QVERIFY(repeat->style() != QApplication::style());
        repeat->hidePopup();
    }

    // On a scaled overview the pointer is counted on the design picture: the name editor opens
    // where the operator clicked, at the page's scale.
    void nameEditorOpensAtThePointerOnAScaledOverview()
    {
        test::StationWindowRig rig;
        MainWindow& window = *rig.window;
        showOn(window, screenOfSize(QSize(1920, 1080)));
        const double f = window.pageScale();
        QVERIFY(f > 1.4);
        auto* panel = window.findChild<DevicePanelWidget*>("Panel12");
        const QPoint at(40, 20);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
        QTest::mousePress(panel, Qt::RightButton, {}, at);
        auto* editor = window.findChild<QLineEdit*>("NameDevice");
        QVERIFY(editor->isVisible());
        // Block 12 is column 3, row 1: the editor's origin is 334 + 115 * 3, 80.
        const QPoint design(334 + 115 * 3 + int(std::lround(at.x() / f)), 80 + int(std::lround(at.y() / f)));
        QCOMPARE(editor->geometry(), scaledByEdges(QRect(design, QSize(NameEditor::kWidth, NameEditor::kHeight)), f));
        // The design point lies on the panel, under the pointer.
        const QPoint pointer = panel->mapTo(window.findChild<QWidget*>("ControlCanvas"), at);
        QVERIFY(std::abs(editor->x() - pointer.x()) <= 1);
    }
};

DARVENT_TEST_MAIN_ON_STATION_SCREENS(PageScaleTest)
#include "test_page_scale.moc"

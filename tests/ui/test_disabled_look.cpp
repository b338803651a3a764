// A locked control looks locked: drawn disabled, its text is dimmer than when enabled yet
// still reads on its face (contrast 3:1 or more), also where the control has a text colour
// of its own (the controller address list, the panel buttons, the playlist during a
// scenario step); a label keeps its colour, which tells the operator something.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>

#include "../core/fake_audio_backend.h"
#include "core/audio/message_player.h"
#include "core/timing/timer_table.h"
#include "support/scripted_dialogs.h"
#include "ui/audio/player_panel.h"
#include "ui/station_style.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

// Undoes the sRGB curve so that brightness can be added up linearly. 0 gives 0, 255 gives 1, and
// 128 gives about 0.216 rather than one half.
double channel(int value)
{
    const double c = value / 255.0;
    // Near black the curve is a straight line: 10/255 = 0.0392 still takes the division, 11/255 =
    // 0.0431 takes the power.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Relative luminance from 0 (black) to 1 (white), because the three weights add up to 1. Pure lime
// alone reaches 0.7152.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The contrast ratio of two colours as accessibility guidelines define it (1 ... 21).
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps the divisor above zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a region of a drawing shows: its face (the commonest colour) and its ink (the colour
// that stands out most from the face).
struct Drawn {
    QColor face;
    QColor ink;
    double inkContrast() const { return contrast(ink, face); }
};

// Counts the colours in the region, takes the commonest as the face, then searches the rest for
// the ink. The region must lie inside the image.
Drawn drawnIn(const QImage& image, const QRect& region)
{
    std::map<QRgb, int> counts;
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    // Starting from -1 lets the first colour in. The comparison is strict, so of equally common
    // colours the one with the lowest RGB value wins, and the result is repeatable.
    QRgb face = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            face = rgb;
            most = n;
        }
    // The ink starts as the face, with contrast 1. A region of one colour therefore reports no
    // text at all and fails the 3:1 check. Softened glyph edges lie between the two colours, so
    // the strongest contrast finds the core of the strokes.
    Drawn drawn{QColor(face), QColor(face)};
    for (const auto& [rgb, n] : counts)
        if (contrast(QColor(rgb), drawn.face) > drawn.inkContrast())
            drawn.ink = QColor(rgb);
    return drawn;
}

// Renders the widget with its children and frame into an image. The region is in the widget's own
// coordinates and is used directly as image pixels, which agree at a device pixel ratio of 1.
Drawn drawnIn(QWidget* widget, const QRect& region)
{
    return drawnIn(widget->grab().toImage().convertToFormat(QImage::Format_RGB32), region);
}

QString describe(const char* what, const Drawn& d)
{
    // The first arg() fills %1 to %3 together, the second writes the ratio with two decimals, as
    // in "enabled: ink #00ff00 on #000000, contrast 15.30".
    return QString("%1: ink %2 on %3, contrast %4")
        .arg(what, d.ink.name(), d.face.name())
        .arg(d.inkContrast(), 0, 'f', 2);
}

// The control drawn enabled and disabled, in the text region `region`.
struct Pair {
    Drawn enabled;
    Drawn disabled;
};

// Draws the same widget and region twice, so the enabled state is the one thing the test changes
// between the drawings. The widget is left enabled.
Pair drawnBothWays(QWidget* widget, const QRect& region)
{
    widget->setEnabled(true);
    Pair pair;
    pair.enabled = drawnIn(widget, region);
    widget->setEnabled(false);
    pair.disabled = drawnIn(widget, region);
    widget->setEnabled(true);
    return pair;
}

// Checks that the ink changes, loses contrast and stays at 3:1 or better, with both drawings in
// the failure message. A failed check marks the test as failed but returns from this helper alone;
// the caller goes on.
void verifyLockedLook(const Pair& p)
{
    const QString said = describe("enabled", p.enabled) + "; " + describe("disabled", p.disabled);
    QVERIFY2(p.disabled.ink != p.enabled.ink, qPrintable(said));
    QVERIFY2(p.disabled.inkContrast() < p.enabled.inkContrast(), qPrintable(said));
    QVERIFY2(p.disabled.inkContrast() >= 3.0, qPrintable(said));
}

} // namespace

class DisabledLookTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, so the widgets they create are drawn with the station's style.
    void initTestCase() { applyStationLook(*qApp); }

    // The number in a row picks the case in the switch of the test below. A row without its case
    // would leave the control null.
    void lockedControlsLookLocked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("push button") << 0;
        QTest::newRow("address list in lime (SetAddressKC5120)") << 1;
        QTest::newRow("list") << 2;
        QTest::newRow("check box in white on the panel") << 3;
        QTest::newRow("start button on its grey face (StartStopScen)") << 4;
        QTest::newRow("panel button on teal") << 5;
    }

    void lockedControlsLookLocked()
    {
        QFETCH(int, kind);
        QWidget page;
        darkBackground(&page);
        page.resize(400, 200);
        QWidget* control = nullptr;
        QRect text;
        switch (kind) {
        case 0: {
            control = new QPushButton("Перезагрузка", &page);
            control->setGeometry(10, 10, 180, 30);
            // Given in the button's own coordinates and kept inside its edges, so that the border
            // is not taken for ink.
            text = QRect(30, 8, 120, 14);
            break;
        }
        case 1: {
            auto* combo = new QComboBox(&page);
            combo->addItem("Адрес KC-5120 = 1");
            setTextColor(combo, QColor(0, 255, 0));
            control = combo;
            control->setGeometry(10, 10, 180, 24);
            text = QRect(4, 4, 120, 16);
            break;
        }
        case 2: {
            auto* list = new QListWidget(&page);
            list->addItems({"1 - a.mp3", "2 - b.mp3"});
            control = list;
            control->setGeometry(10, 10, 180, 100);
            // The list is laid out and shown before the row is measured. visualItemRect() answers
            // in viewport coordinates, while the drawing covers the whole list with its frame,
            // hence the shift by the viewport's position.
            list->show();
            page.show();
            text = list->visualItemRect(list->item(0)).translated(list->viewport()->pos());
            break;
        }
        case 3: {
            auto* box = new QCheckBox("Контроль", &page);
            setTextColor(box, Qt::white);
            control = box;
            control->setGeometry(10, 10, 120, 20);
            // Skips the box itself, so that the ink comes from the label. With an indicator of 16
            // and a spacing of 6 the region starts at 24 and is 94 wide, ending 2 short of the
            // 120.
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                                  box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
            text = QRect(indicator + 2, 2, 120 - indicator - 4, 16);
            break;
        }
        case 4:
        case 5: {
            auto* button = new PanelButton("StartStopScen", "Запустить сценарий", &page);
            button->setFace(kind == 4 ? QColor(128, 128, 128) : QColor(0, 85, 85));
            control = button;
            control->setGeometry(10, 10, 170, 30);
            text = QRect(20, 6, 130, 18);
            break;
        }
        }
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        verifyLockedLook(drawnBothWays(control, text));
    }

    void labelKeepsItsColourWhenItsPanelIsLocked()
    {
        // The step being run shows lime on a scenario panel that the run has locked.
        QWidget panel;
        darkBackground(&panel);
        panel.resize(200, 40);
        auto* label = new QLabel("1", &panel);
        setTextColor(label, QColor(0, 255, 0));
        label->setGeometry(4, 4, 40, 20);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QRect all(0, 0, 40, 20);
        const Drawn enabled = drawnIn(label, all);
        // Locking the parent disables the label implicitly; the label itself is never switched.
        panel.setEnabled(false);
        const Drawn locked = drawnIn(label, all);
        QCOMPARE(enabled.ink, QColor(0, 255, 0));
        QCOMPARE(locked.ink, enabled.ink);
    }

    void playlistAndVolumeLookLockedDuringAScenarioStep()
    {
        ManualScheduler scheduler;
        scheduler.createStationTimers();
        FakeAudioBackend audio{[&scheduler] { return scheduler.now(); }};
        ScriptedDialogs dialogs;
        struct Files : MessageFileDialog {
            std::vector<std::string> chooseFiles(const std::string&, const std::string&, const std::string&) override
            {
                return {"/m/a.mp3", "/m/b.mp3"};
            }
        } files;
        // The player is declared after the objects it is built from, so it is destroyed before
        // them.
        MessagePlayer player(PlayerEnvironment{scheduler, audio, dialogs, files,
                                               [](const std::string&) { return true; }, [](const std::string&) {}});
        QWidget page;
        darkBackground(&page);
        page.resize(1280, 640);
        auto* panel = new PlayerPanel(player.view(), player, &page);
        // The action is taken by its position, so reordering the menu breaks this step. The dialog
        // above answers with two files, which gives the list its two rows.
        panel->menu()->actions().at(2)->trigger(); // "Добавить файл"
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* list = page.findChild<QListWidget*>("ListBox1");
        auto* volume = page.findChild<QSlider*>("volume");
        QCOMPARE(list->count(), 2);
        // The second row: not highlighted, lime on the list's field.
        const QRect row = list->visualItemRect(list->item(1)).translated(list->viewport()->pos());

        const Drawn listEnabled = drawnIn(list, row);
        // The player does the locking here, so the pair is put together by hand; drawnBothWays()
        // would switch the list itself and bypass it.
        player.lockForStep();
        QVERIFY(!list->isEnabled());
        QVERIFY(!volume->isEnabled());
        const Drawn listLocked = drawnIn(list, row);
        // The step raised the volume: the slider is compared with itself at that value.
        const QImage volumeLocked = volume->grab().toImage();
        // Enabled directly on the widget, without the player, so that the value stays as it was
        // for the second drawing.
        volume->setEnabled(true);
        const QImage volumeEnabled = volume->grab().toImage();
        player.unlockControls();

        verifyLockedLook(Pair{listEnabled, listLocked});
        QCOMPARE(listEnabled.ink, QColor(0, 255, 0));
        // The slider has no text: its groove and handle are drawn otherwise.
        QVERIFY(volumeLocked != volumeEnabled);
    }
};

// Supplies main() with a QApplication, which initTestCase() needs through qApp.
QTEST_MAIN(DisabledLookTest)
#include "test_disabled_look.moc"

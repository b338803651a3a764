// Colours that carry meaning are readable on the face they are drawn on: the contrast ratio
// of relative luminances (the web's accessibility measure) is at least 4.5 : 1, measured
// against the face as the station's style really draws it, and each colour keeps the hue
// that gives it its meaning.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <map>

#include "core/config/settings_tab_model.h"
#include "core/state/image_list.h"
#include "station_window_rig.h"
#include "ui/station_style.h"
#include "ui/widgets.h"

using namespace darvent;
using darvent::test::settle;

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The face of a drawn control: among the greys that cover a tenth of its inside or more
// (the bands of a button's or tab's gradient; a one-pixel edge line is no face), the
// lightest, which is where text reads worst.
QColor faceOf(QWidget* widget, QRect inside)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    inside = inside.intersected(image.rect());
    std::map<QRgb, int> greys;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() == c.green() && c.green() == c.blue())
                ++greys[c.rgb()];
        }
    const int area = inside.width() * inside.height();
    QColor face;
    for (const auto& [rgb, count] : greys)
        if (count * 10 >= area && (!face.isValid() || QColor(rgb).red() > face.red()))
            face = QColor(rgb);
    return face;
}

} // namespace

class ColourContrastTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { applyStationLook(*qApp); }

    void meaningfulColoursAreReadableOnTheirFace_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("hueFrom"); // the hue range that keeps the meaning, degrees
        QTest::addColumn<int>("hueTo");
        QTest::newRow("откл") << "откл" << -15 << 15;
        QTest::newRow("unsaved settings, settings tab shown") << "unsaved shown" << 190 << 240;
        QTest::newRow("unsaved settings, other tab shown") << "unsaved behind" << 190 << 240;
    }

    void meaningfulColoursAreReadableOnTheirFace()
    {
        QFETCH(QString, what);
        QFETCH(int, hueFrom);
        QFETCH(int, hueTo);
        test::StationWindowRig rig;
        MainWindow& window = *rig.window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        auto* pages = window.findChild<QTabWidget*>("PageControl1");
        const int settingsTab = pages->count() - 2;

        QColor colour;
        QColor face;
        if (what == "откл") {
            // The operator switches scenarios off.
            pages->setCurrentIndex(settingsTab);
            settle();
            rig.sim.station.views().scenarios.operations.selectSource(0);
            settle();
            auto* source = window.findChild<QComboBox*>("SourceOpov");
            QCOMPARE(source->currentText(), QString("откл"));
            QVERIFY(source->isEnabled());
            colour = source->palette().color(QPalette::Active, QPalette::ButtonText);
            QCOMPARE(colour, toQColor(rig.sim.station.views().scenarios.view.alertSourceTextColor()));
            // The text field of the list, its arrow aside.
            face = faceOf(source, QRect(3, 3, source->width() - source->height() - 6, source->height() - 6));
        } else {
            // The square the settings tab shows while settings are unsaved, on that tab's face.
            pages->setCurrentIndex(what == "unsaved shown" ? settingsTab : 0);
            settle();
            colour = toQColor(*imageListColor(tab_images::kChanged));
            QTabBar* bar = pages->tabBar();
            const QRect tab = bar->tabRect(settingsTab);
            face = faceOf(bar, tab.adjusted(3, 3, -3, -3));
        }
        QVERIFY2(face.isValid(), qPrintable(what));
        const double ratio = contrast(colour, face);
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1: %2 on %3: %4 : 1")
                                              .arg(what, colour.name(), face.name())
                                              .arg(ratio, 0, 'f', 2)));
        // Still the colour it means: hue in its range and clearly coloured, not a grey.
        int hue = colour.hsvHue();
        if (hue > 180 && hueFrom < 0)
            hue -= 360;
        QVERIFY2(hue >= hueFrom && hue <= hueTo, qPrintable(QString("%1: hue %2").arg(what).arg(hue)));
        QVERIFY2(colour.hsvSaturation() >= 100, qPrintable(QString("%1: saturation %2").arg(what).arg(colour.hsvSaturation())));
    }
};

QTEST_MAIN(ColourContrastTest)
#include "test_colour_contrast.moc"

// Lamps draw from ready pictures, one per look: what the operator sees must still follow
// every change of colour, on every size and shape, over whatever lies behind the lamp.
#include <QTest>
#include <QWidget>

#include "ui/widgets.h"

using namespace darvent;

namespace {

// A plain panel that counts how often it is painted.
class CountingPanel final : public QWidget {
public:
    CountingPanel()
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(43, 43, 43));
        setPalette(palette);
        resize(60, 20);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

} // namespace

class LampTest : public QObject {
    Q_OBJECT
private slots:
    void drawnLampFollowsItsColourOverItsBackground()
    {
        QWidget panel;
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(10, 40, 90));
        panel.setPalette(palette);
        panel.resize(100, 40);

        struct Row {
            const char* name;
            Lamp::Shape shape;
            QSize size;
        };
        const Row rows[] = {
            {"circle", Lamp::Shape::Circle, QSize(12, 12)},
            {"small circle", Lamp::Shape::Circle, QSize(10, 10)},
            {"bar", Lamp::Shape::Bar, QSize(20, 6)},
        };
        std::vector<Lamp*> lamps;
        int x = 2;
        for (const Row& row : rows) {
            auto* lamp = new Lamp(row.name, &panel, row.shape);
            lamp->setFixedSize(row.size);
            lamp->move(x, 2);
            x += row.size.width() + 4;
            lamps.push_back(lamp);
        }
        // Colours in turn, some of them again: a picture drawn before is shown again.
        const QColor colours[] = {QColor(0, 255, 0), QColor(128, 128, 128), QColor(255, 0, 0), QColor(0, 255, 0)};
        for (const QColor& colour : colours) {
            for (Lamp* lamp : lamps)
                lamp->setColor(colour);
            const QImage shown = panel.grab().toImage();
            for (std::size_t i = 0; i < lamps.size(); ++i) {
                const QRect at = lamps[i]->geometry();
                const QString what = QString("%1 in %2").arg(rows[i].name, colour.name());
                QVERIFY2(shown.pixelColor(at.center()) == colour, qPrintable(what));
                if (rows[i].shape == Lamp::Shape::Circle) // the corner lies outside the circle
                    QVERIFY2(shown.pixelColor(at.topLeft()) == QColor(10, 40, 90), qPrintable(what));
                else // the bar's outline
                    QVERIFY2(shown.pixelColor(at.topLeft()).lightness() < 40, qPrintable(what));
            }
        }
    }

    // A lamp standing on a plain face paints its own surroundings in the face's colour and
    // leaves the panel beneath alone; under any other lamp the panel is painted at every change.
    void lampOnABackdropRepaintsItselfAlone_data()
    {
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("backdrop") << true;
        QTest::newRow("none") << false;
    }
    void lampOnABackdropRepaintsItselfAlone()
    {
        QFETCH(bool, backdrop);
        CountingPanel panel;
        auto* lamp = new Lamp("IndRxD", &panel);
        lamp->move(4, 4);
        if (backdrop)
            lamp->standOnPlainFace();
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTRY_VERIFY(panel.paints > 0);
        const int before = panel.paints;

        const QColor colours[] = {QColor(0, 255, 0), QColor(128, 128, 128), QColor(0, 255, 0)};
        for (const QColor& colour : colours) {
            lamp->setColor(colour);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            const QImage shown = panel.grab().toImage();
            QCOMPARE(shown.pixelColor(lamp->geometry().center()), colour);
            QCOMPARE(shown.pixelColor(lamp->geometry().topLeft()), QColor(43, 43, 43));
        }
        if (backdrop)
            QCOMPARE(panel.paints - before, 3); // the three grabs alone
        else
            QVERIFY(panel.paints - before > 3);

        // The face is the panel's: a new face colour shows around the lamp too.
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, QColor(10, 40, 90));
        panel.setPalette(palette);
        QCOMPARE(panel.grab().toImage().pixelColor(lamp->geometry().topLeft()), QColor(10, 40, 90));
    }
};

QTEST_MAIN(LampTest)
#include "test_lamp.moc"

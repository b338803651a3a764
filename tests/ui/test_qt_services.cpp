// The Qt services the station runs on: locale-dependent timer precision text, dialogs that
// inform without blocking.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "core/shell/shell_text.h"
#include "ui/qt_services.h"

using namespace darvent;

class QtServicesTest : public QObject {
    Q_OBJECT
private slots:
    void precisionCaptionUsesTheRussianDecimalComma()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(QString::fromStdString(timerPrecisionCaption(156250, localeDecimalSeparator())),
                 QString("Точность системного таймера = 15,625ms"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(QString::fromStdString(timerPrecisionCaption(156250, localeDecimalSeparator())),
                 QString("Точность системного таймера = 15.625ms"));
        QLocale::setDefault(saved);
    }

    void informReturnsAtOnceWithTheBoxShown()
    {
        QWidget parent;
        parent.show();
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&parent);
        // A nested event loop would keep this timer from ever being checked before the
        // call returns; here it has not fired yet when inform() is back.
        bool timerFired = false;
        QTimer::singleShot(0, [&] { timerFired = true; });
        dialogs.inform("Файл не существует", DialogIcon::None);
        QVERIFY(!timerFired);
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        QVERIFY(box);
        QCOMPARE(box->text(), QString("Файл не существует"));
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        box->close();
    }
};

QTEST_MAIN(QtServicesTest)
#include "test_qt_services.moc"

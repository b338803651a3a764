// Screens of the sizes the station runs on, for the offscreen platform: the program writes
// them into a configuration before the application starts, each screen beside the last.
// Windows are framed (two pixels all round), and maximising takes a screen's area, as
// under a window manager.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>

#include <cstdio>
#include <vector>

namespace darvent::test {

inline const std::vector<QSize>& stationScreens()
{
    static const std::vector<QSize> sizes{{1024, 768}, {1280, 800},  {1366, 768},
                                          {1440, 900}, {1920, 1080}, {2560, 1440}};
    return sizes;
}

// Call before the application object exists; the file it returns may go once it does.
inline QString useStationScreens()
{
    QByteArray json = R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": true, "screens": [)";
    int x = 0;
    for (std::size_t i = 0; i < stationScreens().size(); ++i) {
        const QSize s = stationScreens()[i];
        json += QString(R"(%1{"name": "screen%2x%3", "x": %4, "y": 0, "width": %2, "height": %3, )"
                        R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})")
                    .arg(i ? "," : "")
                    .arg(s.width())
                    .arg(s.height())
                    .arg(x)
                    .toUtf8();
        x += s.width();
    }
    json += "]}";
    const QString path =
        QDir::temp().filePath(QString("darvent-screens-%1.json").arg(qint64(QCoreApplication::applicationPid())));
    if (FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb")) {
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), f);
        std::fclose(f);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    return path;
}

} // namespace darvent::test

// A test's main on the station's screens.
#define DARVENT_TEST_MAIN_ON_STATION_SCREENS(TestObject)                                                               \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        const QString screens = darvent::test::useStationScreens();                                                    \
        QApplication app(argc, argv);                                                                                  \
        QFile::remove(screens);                                                                                        \
        QTEST_DISABLE_KEYPAD_NAVIGATION                                                                                \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

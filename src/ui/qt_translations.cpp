#include "ui/qt_translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace darvent {

bool installRussianQtTexts(QApplication& app, const QString& folder)
{
    // Qt's widget dialogs take their texts from the catalogue; a platform's native dialog
    // would not, and would speak whatever language the desktop is set to.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);

    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ru"), from)) {
        delete translator;
        std::fprintf(stderr,
                     "darvent: Qt's Russian texts (qtbase_ru.qm) not found in %s; dialogs keep Qt's English texts "
                     "(Debian package qt6-translations-l10n)\n",
                     qPrintable(from));
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace darvent

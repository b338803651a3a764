// Qt's own texts in Russian: the file dialog, the edit menus, the message box buttons. Qt
// ships them in English; the station speaks Russian whatever the desktop's language.
#pragma once

#include <QString>

class QApplication;

namespace darvent {

// Loads Qt's Russian catalogue (qtbase_ru.qm) from `folder`, by default where Qt keeps its
// translations, and makes the application's dialogs Qt's own, since a desktop's native file
// dialog speaks the desktop's language. A missing catalogue leaves Qt's texts English and
// says so on standard error; the station runs on. Returns whether the catalogue was loaded.
bool installRussianQtTexts(QApplication& app, const QString& folder = QString());

} // namespace darvent

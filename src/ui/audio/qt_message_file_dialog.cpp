#include "ui/audio/qt_message_file_dialog.h"

#include <QFileDialog>

namespace darvent {

std::vector<std::string> QtMessageFileDialog::chooseFiles(const std::string& title, const std::string& filterName,
                                                          const std::string& pattern)
{
    const QString filter = QString::fromStdString(filterName) + " (" + QString::fromStdString(pattern) + ")";
    const QStringList chosen =
        QFileDialog::getOpenFileNames(m_parent, QString::fromStdString(title), QString(), filter);
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    return paths;
}

} // namespace darvent

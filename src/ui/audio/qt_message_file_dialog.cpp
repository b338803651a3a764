/*
 * Shows a modal file dialog for existing files and returns the chosen paths as UTF-8 strings.
 */
#include "ui/audio/qt_message_file_dialog.h"

#include <QFileDialog>

#include "ui/window_fit.h"

namespace darvent {

std::vector<std::string> QtMessageFileDialog::chooseFiles(const std::string& title, const std::string& filterName,
                                                          const std::string& pattern)
{
    // Qt reads the patterns from the brackets: "Sound" and "*.mp3" make "Sound (*.mp3)".
    const QString filter = QString::fromStdString(filterName) + " (" + QString::fromStdString(pattern) + ")";
    QFileDialog dialog(m_parent, QString::fromStdString(title), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    prepareFileDialog(dialog);
    std::vector<std::string> paths;
    // Cancelling gives an empty list, not an error.
    if (dialog.exec() != QDialog::Accepted)
        return paths;
    for (const QString& path : dialog.selectedFiles())
        paths.push_back(path.toStdString());
    return paths;
}

} // namespace darvent

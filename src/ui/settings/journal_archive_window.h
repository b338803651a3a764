// The window "Архив журналов": the journal files of the folder, newest first, on the left;
// the chosen file's lines, or the lines of every journal in a date and time range, on the
// right, narrowed by a text filter; export of what is shown to UTF-8 text and to PDF. It
// reads the journal folder and writes only where the operator exports to, never into it.
#pragma once

#include <QWidget>

#include <memory>

#include "core/journal/journal_archive.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QTimer;

namespace darvent {

class ArchiveLinesModel;

class JournalArchiveWindow final : public QWidget {
    Q_OBJECT
public:
    JournalArchiveWindow(const JournalArchiveSource& source, QWidget* parent = nullptr);
    ~JournalArchiveWindow() override;

    // Lists the folder again and shows the newest journal, or keeps the one shown.
    void refresh();
    // Writes what is shown; false with the reason (already in the operator's words).
    bool exportText(const QString& path, QString& error);
    bool exportPdf(const QString& path, QString& error);
    // An export the operator chose: the reason in a box when it fails, else where it went in
    // the status line and a note.
    bool exportTo(const QString& path, bool pdf);

    const ArchiveResult& shown() const { return m_result; }
    const ArchiveQuery& query() const { return m_query; }

private:
    void applyFilter();
    int newestWithLines();
    void chooseExport(bool pdf);
    bool refusedTarget(const QString& path, QString& error) const;

    JournalArchive m_archive;
    ArchiveQuery m_query;
    ArchiveResult m_result;
    QListWidget* m_files = nullptr;
    QListView* m_lines = nullptr;
    ArchiveLinesModel* m_model = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_fromOn = nullptr;
    QCheckBox* m_toOn = nullptr;
    QDateTimeEdit* m_from = nullptr;
    QDateTimeEdit* m_to = nullptr;
    QCheckBox* m_allFiles = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_typing = nullptr;
};

} // namespace darvent

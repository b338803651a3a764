/*
 * Shows the lines of saved journals, filtered by text, time and journal, and exports the selection
 * to text or PDF. Every control leads to applyFilter, which rebuilds m_query from the widgets,
 * runs it on the archive and stores the answer in m_result. The list model only points at
 * m_result, so it must be detached before the result changes. The exports work from the stored
 * query and result, hence from what the list shows. An export target inside the journal folder is
 * refused before anything is opened for writing.
 */
#include "ui/settings/journal_archive_window.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets.h"
#include "ui/window_fit.h"

namespace darvent {

namespace {

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Passes whole seconds: the fraction of a second in t is dropped and the last field is set to 0.
LocalDateTime fromQt(const QDateTime& t)
{
    return LocalDateTime{
        t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), t.time().second(), 0};
}

// The folder as the file system resolves it, for comparing export targets with it.
QString canonicalFolder(const QString& path)
{
    // Resolves symbolic links and dot segments. The canonical path is empty when the path does not
    // exist, and the absolute path then stands in, so the comparison never works on an empty
    // string.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

// The lines shown, drawn row by row as the view scrolls: a year of journals costs no
// widget per line.
class ArchiveLinesModel final : public QAbstractListModel {
public:
    explicit ArchiveLinesModel(QObject* parent) : QAbstractListModel(parent) {}

    // Borrows the result without copying it. The caller keeps it alive and unchanged while it is
    // shown, and passes null before replacing it; the reset makes the view forget its old rows.
    void show(const ArchiveResult* result)
    {
        beginResetModel();
        m_result = result;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list: a valid parent is a line, and lines have no children.
        return parent.isValid() || !m_result ? 0 : static_cast<int>(m_result->lines.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_result || !index.isValid() || role != Qt::DisplayRole)
            return {};
        // The row needs no range check as long as the result is unchanged since the last reset,
        // because the view asks for rows below rowCount.
        return fromUtf8(m_result->lines[static_cast<std::size_t>(index.row())].text);
    }

private:
    // Null stands for an empty list.
    const ArchiveResult* m_result = nullptr;
};

// Widgets come first with their starting values, then the layout, then the connections, and the
// first refresh last. Setting the values before connecting keeps the filter from running on a
// half-built window.
JournalArchiveWindow::JournalArchiveWindow(const JournalArchiveSource& source, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archive(source)
{
    setObjectName("FormJournalArchive");
    setWindowTitle(archive_texts::kWindowTitle);
    // Opens at this size times the page factor, within the screen.
    new WindowScaler(this, QSize(1180, 720));
    darkBackground(this);

    auto* filesCaption = makeLabel("LabelArchiveFiles", "Журналы", this);
    setTextColor(filesCaption, QColor(0, 255, 0));
    m_files = new QListWidget(this);
    m_files->setObjectName("ListJournalFiles");
    m_files->setFixedWidth(300);

    auto* textCaption = makeLabel("LabelArchiveText", "Текст:", this);
    m_text = new QLineEdit(this);
    m_text->setObjectName("EditArchiveText");
    m_text->setPlaceholderText("строки, в которых есть этот текст");
    m_text->setClearButtonEnabled(true);
    m_fromOn = new QCheckBox("с", this);
    m_fromOn->setObjectName("CheckArchiveFrom");
    m_from = new QDateTimeEdit(this);
    m_from->setObjectName("DateArchiveFrom");
    m_toOn = new QCheckBox("по", this);
    m_toOn->setObjectName("CheckArchiveTo");
    m_to = new QDateTimeEdit(this);
    m_to->setObjectName("DateArchiveTo");
    // Both edits start disabled because their boxes start unticked; an unticked limit takes no
    // part in the query.
    for (QDateTimeEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat("dd.MM.yyyy HH:mm:ss");
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
    }
    // The proposed range covers whole days: opened on the 15th at 10:20, it runs from the 8th at
    // 00:00:00 to the 15th at 23:59:59.
    const QDateTime now = QDateTime::currentDateTime();
    m_from->setDateTime(QDateTime(now.date().addDays(-7), QTime(0, 0)));
    m_to->setDateTime(QDateTime(now.date(), QTime(23, 59, 59)));
    m_allFiles = new QCheckBox("Все журналы", this);
    m_allFiles->setObjectName("CheckArchiveAllFiles");

    m_model = new ArchiveLinesModel(this);
    m_lines = new QListView(this);
    m_lines->setObjectName("ListArchiveLines");
    m_lines->setModel(m_model);
    // Lets the view measure one row and use its height for the rest, instead of measuring every
    // line of a long result.
    m_lines->setUniformItemSizes(true);
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QPalette linesPalette = m_lines->palette();
    linesPalette.setColor(QPalette::Base, Qt::black);
    linesPalette.setColor(QPalette::Text, QColor(0, 255, 255));
    m_lines->setPalette(linesPalette);

    m_status = makeLabel("LabelArchiveStatus", QString(), this);
    setTextColor(m_status, QColor(0, 255, 0));
    auto* refreshButton = new QPushButton("Обновить", this);
    refreshButton->setObjectName("ButtonArchiveRefresh");
    auto* textButton = new QPushButton("Экспорт в текст…", this);
    textButton->setObjectName("ButtonArchiveExportText");
    auto* pdfButton = new QPushButton("Экспорт в PDF…", this);
    pdfButton->setObjectName("ButtonArchiveExportPdf");
    auto* closeButton = new QPushButton("Закрыть", this);
    closeButton->setObjectName("ButtonArchiveClose");

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(textCaption);
    filterRow->addWidget(m_text, 1);
    filterRow->addWidget(m_fromOn);
    filterRow->addWidget(m_from);
    filterRow->addWidget(m_toOn);
    filterRow->addWidget(m_to);
    filterRow->addWidget(m_allFiles);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(refreshButton);
    buttons->addWidget(textButton);
    buttons->addWidget(pdfButton);
    buttons->addWidget(closeButton);
    auto* grid = new QGridLayout(this);
    grid->addWidget(filesCaption, 0, 0);
    grid->addLayout(filterRow, 0, 1);
    grid->addWidget(m_files, 1, 0);
    grid->addWidget(m_lines, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Typing waits for a pause, so a search across a year runs once per word, not per key.
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(200);
    connect(m_typing, &QTimer::timeout, this, &JournalArchiveWindow::applyFilter);
    // The overload without arguments uses the interval set above, and starting a running timer
    // begins its 200 ms anew: keys at 0, 150 and 300 ms lead to one search at 500 ms.
    connect(m_text, &QLineEdit::textChanged, m_typing, qOverload<>(&QTimer::start));
    connect(m_text, &QLineEdit::returnPressed, this, &JournalArchiveWindow::applyFilter);
    connect(m_fromOn, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        applyFilter();
    });
    connect(m_toOn, &QCheckBox::toggled, this, [this](bool on) {
        m_to->setEnabled(on);
        applyFilter();
    });
    connect(m_from, &QDateTimeEdit::dateTimeChanged, this, &JournalArchiveWindow::applyFilter);
    connect(m_to, &QDateTimeEdit::dateTimeChanged, this, &JournalArchiveWindow::applyFilter);
    connect(m_allFiles, &QCheckBox::toggled, this, &JournalArchiveWindow::applyFilter);
    // Choosing a journal, or clicking the one chosen, shows that journal.
    const auto showChosen = [this] {
        // Unticking the box emits toggled, which already runs applyFilter; calling it here as well
        // would read the journal twice.
        if (m_allFiles->isChecked())
            m_allFiles->setChecked(false); // applies the filter
        else
            applyFilter();
    };
    connect(m_files, &QListWidget::currentRowChanged, this, showChosen);
    // Clicking the row that is already current changes no row, so currentRowChanged stays silent
    // and this handler has to leave the all-journals mode. When the click does change the row, the
    // box is already unticked by now and nothing more happens.
    connect(m_files, &QListWidget::itemClicked, this, [this] {
        if (m_allFiles->isChecked())
            m_allFiles->setChecked(false);
    });
    connect(refreshButton, &QPushButton::clicked, this, &JournalArchiveWindow::refresh);
    connect(textButton, &QPushButton::clicked, this, [this] { chooseExport(false); });
    connect(pdfButton, &QPushButton::clicked, this, [this] { chooseExport(true); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    refresh();
}

JournalArchiveWindow::~JournalArchiveWindow() = default;

// Rereads the folder and keeps the chosen journal chosen. It is remembered by file name, since new
// or removed files shift the row numbers.
void JournalArchiveWindow::refresh()
{
    const QString shownName =
        m_files->currentItem() ? m_files->currentItem()->data(Qt::UserRole).toString() : QString();
    m_archive.refresh();
    // Held to the end of the method. Otherwise clear and setCurrentRow would reach showChosen,
    // which unticks the all-journals box and runs queries on a half-filled list. With the signals
    // blocked, applyFilter has to be called by hand below.
    const QSignalBlocker block(m_files);
    m_files->clear();
    // With nothing chosen before, the choice falls to newestWithLines. Otherwise row 0 is the
    // fallback in case the remembered journal is gone, and the loop replaces it when the name
    // turns up; -1 means no row.
    int current = shownName.isEmpty() ? newestWithLines() : (m_archive.files().empty() ? -1 : 0);
    for (std::size_t i = 0; i < m_archive.files().size(); ++i) {
        const ArchiveFile& file = m_archive.files()[i];
        // Rounded up to whole kilobytes: 1 byte shows as 1, 1024 as 1, 1025 as 2, and only an
        // empty file as 0.
        const QString size = QString::number((file.size + 1023) / 1024) + " КБ";
        auto* item = new QListWidgetItem(fromUtf8(m_archive.caption(file.created)) + "   " + size, m_files);
        // The caption shows a date and a size, so the name that refresh compares is stored with
        // the item.
        item->setData(Qt::UserRole, fromUtf8(file.name));
        item->setToolTip(fromUtf8(file.name));
        if (fromUtf8(file.name) == shownName)
            current = static_cast<int>(i);
    }
    m_files->setCurrentRow(current);
    applyFilter();
}

int JournalArchiveWindow::newestWithLines()
{
    // Today's journal may have been opened a minute ago and hold nothing yet: the first one
    // shown is the newest with something in it. Empty files are passed by their size alone.
    const std::vector<ArchiveFile>& files = m_archive.files();
    // Walks from the front and stops at the first hit, so it relies on files() listing the newest
    // first. Each file of non-zero size costs a query until one returns a line.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].size == 0)
            continue;
        ArchiveQuery one;
        one.file = static_cast<int>(i);
        if (!m_archive.query(one).lines.empty())
            return static_cast<int>(i);
    }
    // With no line in any file the first one is chosen all the same; without files the answer is
    // -1, the list's value for no row.
    return files.empty() ? -1 : 0;
}

// The one place where m_query and m_result are set, so the two match whenever an export uses them.
void JournalArchiveWindow::applyFilter()
{
    // A search still waiting for its pause would only repeat this one, as when Enter is pressed
    // 100 ms after the last key.
    m_typing->stop();
    m_query.text = m_text->text().toStdString();
    // An unticked box gives an empty optional, meaning no limit on that side, whatever the
    // disabled edit shows.
    m_query.from = m_fromOn->isChecked() ? std::optional(fromQt(m_from->dateTime())) : std::nullopt;
    m_query.to = m_toOn->isChecked() ? std::optional(fromQt(m_to->dateTime())) : std::nullopt;
    m_query.allFiles = m_allFiles->isChecked();
    m_query.file = m_files->currentRow();
    // Assigning m_result frees the lines the model reads, so the model lets go of them first and
    // is given the new result afterwards, with a reset each time.
    m_model->show(nullptr);
    m_result = m_archive.query(m_query);
    m_model->show(&m_result);
    // Tells a filter that matched nothing from a journal that is simply empty: the latter reports
    // a count of 0 lines.
    const bool narrowed = !m_query.text.empty() || m_query.from || m_query.to;
    QString status = m_result.lines.empty() && narrowed ? QString("Ни одна строка не подходит под отбор")
                                                         : QString("Строк: %1").arg(m_result.lines.size());
    if (m_query.allFiles)
        status += QString(", журналов прочитано: %1 из %2").arg(m_result.filesRead).arg(m_archive.files().size());
    // Replaces the text built so far, since counts mean nothing without journals. The unreadable
    // names are added after it and so are never lost.
    if (m_archive.files().empty())
        status = "В папке \"" + fromUtf8(m_archive.folder()) + "\" нет журналов";
    for (const std::string& failure : m_result.unreadable)
        status += "; не читается " + fromUtf8(failure);
    m_status->setText(status);
    setTextColor(m_status, m_result.unreadable.empty() ? QColor(0, 255, 0) : QColor(255, 0, 0));
    m_lines->scrollToBottom();
}

// Resolves the target's folder and appends the file name, because the file itself usually does not
// exist yet and has no canonical path. A symbolic link leading into the journal folder is thus
// recognised too. On refusal, error carries the message for the user.
bool JournalArchiveWindow::refusedTarget(const QString& path, QString& error) const
{
    const QFileInfo target(path);
    const QString dir = canonicalFolder(target.absolutePath());
    if (JournalArchive::insideFolder((dir + "/" + target.fileName()).toStdString(),
                                     canonicalFolder(fromUtf8(m_archive.folder())).toStdString())) {
        error =
            "В папку журналов \"" + fromUtf8(m_archive.folder()) + "\" ничего не записывается: выберите другую папку.";
        return true;
    }
    return false;
}

bool JournalArchiveWindow::exportText(const QString& path, QString& error)
{
    if (refusedTarget(path, error))
        return false;
    QSaveFile file(path);
    const std::string text = m_archive.exportText(m_query, m_result);
    // The three steps run in order and stop at the first failure. The data goes to a temporary
    // file that replaces the target at commit, so if opening or writing fails, a file already
    // there keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
        !file.commit()) {
        error = "Не удалось записать \"" + path + "\": " + file.errorString();
        return false;
    }
    return true;
}

bool JournalArchiveWindow::exportPdf(const QString& path, QString& error)
{
    if (refusedTarget(path, error))
        return false;
    // Written beside the target and renamed into place, so a failed export leaves no half
    // a document under the chosen name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "Не удалось записать \"" + path + "\": " + file.errorString();
        return false;
    }
    {
        // The enclosing block ends the writer's life before commit, so the PDF is finished and
        // nothing still uses the file when it is renamed.
        QPdfWriter writer(&file);
        writer.setTitle(archive_texts::kWindowTitle);
        writer.setCreator("darvent-station");
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8.5);
        document.setDefaultFont(font);
        QTextCursor cursor(&document);
        QTextCharFormat headingFormat;
        headingFormat.setFontWeight(QFont::Bold);
        bool first = true;
        // Plain text block by block: a journal line is never read as markup.
        for (const std::string& line : m_archive.exportHeading(m_query, m_result)) {
            // A new document already has one empty block, which the first heading line fills; a
            // block inserted before it would leave a blank line at the top. Three heading lines
            // need two inserts.
            if (!first)
                cursor.insertBlock();
            first = false;
            cursor.insertText(fromUtf8(line), headingFormat);
        }
        // Left empty as the gap under the heading, because each journal line below opens a block
        // of its own.
        cursor.insertBlock();
        // An explicit plain format: a new block carries on with the cursor's character format,
        // which is still the heading's bold.
        const QTextCharFormat lineFormat;
        for (const ArchiveLine& line : m_result.lines) {
            cursor.insertBlock();
            cursor.insertText(fromUtf8(line.text), lineFormat);
        }
        document.print(&writer);
    }
    if (!file.commit()) {
        error = "Не удалось записать \"" + path + "\": " + file.errorString();
        return false;
    }
    return true;
}

void JournalArchiveWindow::chooseExport(bool pdf)
{
    // Hyphens separate the hours, minutes and seconds because Windows does not allow a colon in a
    // file name.
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss");
    const QString proposed = QDir::home().filePath("Выборка журналов " + stamp + (pdf ? ".pdf" : ".txt"));
    QFileDialog dialog(this, pdf ? "Экспорт в PDF" : "Экспорт в текст", QString(),
                       pdf ? "PDF (*.pdf)" : "Текст UTF-8 (*.txt)");
    dialog.setObjectName("ArchiveExportDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix(pdf ? "pdf" : "txt");
    dialog.selectFile(proposed);
    prepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    exportTo(path, pdf);
}

// Works without the file dialog once a path is known. A failure shows the message and leaves the
// status line as it was; a success replaces the line count there until the filter runs again.
bool JournalArchiveWindow::exportTo(const QString& path, bool pdf)
{
    QString error;
    if (!(pdf ? exportPdf(path, error) : exportText(path, error))) {
        QMessageBox::warning(this, archive_texts::kWindowTitle, error);
        return false;
    }
    // Where it went, in the status line and in a note that does not hold the window up.
    const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    m_status->setText("Выборка сохранена в \"" + where + "\"");
    setTextColor(m_status, QColor(0, 255, 0));
    auto* note = new QMessageBox(QMessageBox::Information, archive_texts::kWindowTitle,
                                 "Выборка сохранена в файл\n" + where, QMessageBox::Ok, this);
    note->setObjectName("ArchiveExportNote");
    // The note is shown without waiting for an answer, so it has to delete itself when closed;
    // otherwise each export would leave one more hidden box until the window is destroyed.
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setWindowModality(Qt::NonModal);
    note->show();
    return true;
}

} // namespace darvent

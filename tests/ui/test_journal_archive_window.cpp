// The window "Архив журналов" on journals the real journal wrote into a real folder: opened
// from the journal view, the files newest first, a chosen file's lines, a filter across
// days, the exports to UTF-8 text and to PDF, an export refused inside the journal folder,
// and a folder left exactly as it was.
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/journal/event_journal.h"
#include "core/journal/journal_reader.h"
#include "core/journal/scenario_journal.h"
#include "support/station_fakes.h"
#include "ui/settings/journal_archive_window.h"
#include "ui/settings/journal_view_frame.h"
#include "ui/widgets.h"

using namespace darvent;

namespace {

namespace fs = std::filesystem;

using FolderState = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

// Takes a snapshot keyed by file name, so comparing two of them shows a file added, removed,
// renamed, resized or rewritten. It does not read contents and does not descend into subfolders.
// The folder must exist, since this form of directory_iterator throws when it cannot open one.
FolderState stateOf(const fs::path& folder)
{
    FolderState state;
    for (const auto& e : fs::directory_iterator(folder))
        state[e.path().filename().string()] = {e.file_size(), e.last_write_time()};
    return state;
}

// Four daily journals of November 2026 written by the station's journal on disk.
struct WrittenFolder {
    // The body runs after every member is built, so the files are written into a station folder
    // that source already points at. The journal is a local, so only its files are left when a
    // test opens the window.
    WrittenFolder()
    {
        auto files = makePosixJournalFileSystem();
        FakeClock clock;
        ScriptedDialogs dialogs;
        EventJournal journal(*files, clock, dialogs, station.path().toStdString());
        ScenarioJournal words(journal);
        for (int day = 1; day <= 4; ++day) {
            // Set before open(), because the date and 7:30:00 of opening become part of the file's
            // name. Each pass thus closes the previous day's file and starts another, which gives
            // four files.
            clock.time = LocalDateTime{2026, 11, day, 7, 30, 0, 0};
            journal.close();
            journal.open();
            for (int n = 0; n < 4; ++n) {
                // Only the hour moves, so the lines are stamped 8:30, 9:30, 10:30 and 11:30. The
                // one for n == 2, at 10:30 on contact 2, is the day's only fire alarm. In all that
                // makes 16 lines, 4 of them alarms, and the counts expected below rest on these
                // numbers.
                clock.time.hour = 8 + n;
                words.sourceContact(Source::DK, n, n == 2 ? "Пожарная тревога" : "Пульт ДК");
            }
        }
        journal.close();
    }

    // The subfolder name has to match the one EventJournal writes to under the station path.
    fs::path folder() const { return fs::path(station.path().toStdString()) / "Logs Recording"; }

    // Declaration order matters here: the initializer of source dereferences reader and calls
    // folder(), which needs station, so both must come before it.
    QTemporaryDir station;
    std::unique_ptr<JournalReader> reader = makePosixJournalReader();
    JournalArchiveSource source{*reader, folder().string(), RegionalFormats::russian()};
};

// Reads the display text from the view's model, so the tests check what the operator is shown and
// not the window's own result. The model is fetched afresh on each call, so call it again after
// every change of filter.
QStringList rows(const QListView* view)
{
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->index(i, 0).data().toString();
    return out;
}

} // namespace

// Tests that need journals build their own WrittenFolder, so nothing one test writes or exports is
// seen by another.
class JournalArchiveWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theJournalViewOpensTheArchiveOnceAndOnlyWithAFolder()
    {
        WrittenFolder written;
        JournalView view;
        QWidget page;
        auto* without = new JournalViewFrame(view, &page);
        // Without a source the frame must not offer the button at all, since there would be no
        // folder to open.
        QVERIFY(!without->findChild<PanelButton*>("ButtonJournalArchive"));
        auto* frame = new JournalViewFrame(view, &page, &written.source);
        auto* button = frame->findChild<PanelButton*>("ButtonJournalArchive");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Архив журналов"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto* window = frame->findChild<JournalArchiveWindow*>("FormJournalArchive");
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window is found as a child of the frame, which ties its lifetime to the frame, yet
        // it must still be a separate top-level window.
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QString("Архив журналов"));
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click must reuse the first window. findChildren counts hidden children too,
        // so a second window would be noticed even if it were not visible.
        QCOMPARE(frame->findChildren<JournalArchiveWindow*>().size(), 1);
    }

    void filesNewestFirstAndTheChosenFileDecoded()
    {
        WrittenFolder written;
        JournalArchiveWindow window(written.source);
        auto* files = window.findChild<QListWidget*>("ListJournalFiles");
        auto* lines = window.findChild<QListView*>("ListArchiveLines");
        QVERIFY(files && lines);
        QCOMPARE(files->count(), 4);
        // The hour in the caption has no leading zero, although the day and month do.
        QVERIFY(files->item(0)->text().startsWith("04.11.2026 7:30:00"));
        QVERIFY(files->item(3)->text().startsWith("01.11.2026 7:30:00"));
        // The newest journal is shown at first.
        QCOMPARE(rows(lines).size(), 4);
        QCOMPARE(rows(lines).first(), QString("[04.11.2026/8:30:00] [Источник:Пульт ДК/контакт 0]"));
        // Rows run 4, 3, 2, 1 November, so row 2 is 2 November. Within a file the lines stay in
        // written order, so index 2 is the 10:30 alarm.
        files->setCurrentRow(2);
        QCOMPARE(rows(lines).at(2), QString("[02.11.2026/10:30:00] [Источник:Пожарная тревога/контакт 2]"));
        QVERIFY(window.findChild<QLabel*>("LabelArchiveStatus")->text().startsWith("Строк: 4"));
    }

    void aFilterAndARangeAcrossDays()
    {
        WrittenFolder written;
        JournalArchiveWindow window(written.source);
        auto* lines = window.findChild<QListView*>("ListArchiveLines");
        window.findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
        // Four files of four lines each. The result is compared at once: ticking the box applies
        // without the pause that typing has.
        QCOMPARE(rows(lines).size(), 16);
        auto* text = window.findChild<QLineEdit*>("EditArchiveText");
        // The journals hold "Пожарная", so the four hits also prove that the search ignores case
        // for Cyrillic letters.
        text->insert("ПОЖАРНАЯ"); // as typed: textChanged, no Enter
        // The filter waits for a pause in typing, then answers.
        QTRY_COMPARE(rows(lines).size(), 4);
        // The bounds are set while their boxes are still clear, so each tick below applies a date
        // that is already right. From 2 November 0:00 to 3 November 23:59:59 keeps two of the four
        // alarms.
        window.findChild<QDateTimeEdit*>("DateArchiveFrom")->setDateTime(QDateTime(QDate(2026, 11, 2), QTime(0, 0)));
        window.findChild<QDateTimeEdit*>("DateArchiveTo")
            ->setDateTime(QDateTime(QDate(2026, 11, 3), QTime(23, 59, 59)));
        window.findChild<QCheckBox*>("CheckArchiveFrom")->setChecked(true);
        window.findChild<QCheckBox*>("CheckArchiveTo")->setChecked(true);
        // Across files the lines run from oldest to newest, the reverse of the file list.
        QCOMPARE(rows(lines), (QStringList{"[02.11.2026/10:30:00] [Источник:Пожарная тревога/контакт 2]",
                                           "[03.11.2026/10:30:00] [Источник:Пожарная тревога/контакт 2]"}));
        // Choosing a journal leaves the range across files for that journal.
        window.findChild<QListWidget*>("ListJournalFiles")->setCurrentRow(1);
        QVERIFY(!window.findChild<QCheckBox*>("CheckArchiveAllFiles")->isChecked());
        // Only the scope changed: the text and both dates still apply, so the 3 November file
        // shows its alarm alone and not its four lines.
        QCOMPARE(rows(lines), QStringList{"[03.11.2026/10:30:00] [Источник:Пожарная тревога/контакт 2]"});
        // So does a click on the journal already chosen.
        window.findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
        QCOMPARE(rows(lines).size(), 2);
        auto* files = window.findChild<QListWidget*>("ListJournalFiles");
        // Row 1 is already current, so setCurrentRow(1) would signal no change; only a real click
        // can test this. The window is shown first so that the item has a laid-out rectangle to
        // click in.
        window.show();
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
        QVERIFY(!window.findChild<QCheckBox*>("CheckArchiveAllFiles")->isChecked());
        QCOMPARE(rows(lines).size(), 1);
    }

    void exportsWhatIsShownAndNeverIntoTheJournalFolder()
    {
        WrittenFolder written;
        // Taken before the window exists, so the final comparison covers opening and filtering as
        // well as the exports.
        const FolderState before = stateOf(written.folder());
        JournalArchiveWindow window(written.source);
        window.findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
        window.findChild<QLineEdit*>("EditArchiveText")->setText("тревога");
        // Emitting returnPressed applies the text at once, without waiting for the typing pause,
        // so the result can be checked on the next line.
        QMetaObject::invokeMethod(window.findChild<QLineEdit*>("EditArchiveText"), "returnPressed");
        QCOMPARE(window.shown().lines.size(), std::size_t(4));

        QTemporaryDir out;
        QString error;
        const QString textPath = out.filePath("выборка.txt");
        QVERIFY2(window.exportText(textPath, error), qPrintable(error));
        QFile text(textPath);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QString exported = QString::fromUtf8(text.readAll());
        // The header names the folder, the scope, the text filter and the line count, then leaves
        // a blank line. No date bound is ticked, so none may appear in it.
        QVERIFY(exported.startsWith("Архив журналов: " + QString::fromStdString(written.folder().string()) +
                                    "\nВсе журналы\nТекст: тревога\nСтрок: 4\n\n"));
        // The newest alarm comes last and ends in a bare newline; a carriage return before it
        // would fail here.
        QVERIFY(exported.endsWith("[04.11.2026/10:30:00] [Источник:Пожарная тревога/контакт 2]\n"));

        const QString pdfPath = out.filePath("выборка.pdf");
        QVERIFY2(window.exportPdf(pdfPath, error), qPrintable(error));
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // These checks cover the file's structure only: the signature, a page object and the end
        // marker. They do not look for the journal text in the PDF.
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.contains("/Type /Page"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));

        // Into the journal folder, directly or through a link to it: refused, nothing written.
        const QString journalFolder = QString::fromStdString(written.folder().string());
        // The link lies outside the journal folder but leads into it, so comparing path strings
        // alone would let the second target below through.
        QVERIFY(QFile::link(journalFolder, out.filePath("ссылка")));
        // The targets are a new file in the folder, a new file reached through the link, and the
        // existing journal of 1 November, which an export would overwrite.
        for (const QString& target : {journalFolder + "/x.txt", out.filePath("ссылка") + "/x.txt",
                                      journalFolder + "/журнал от 01-11-2026 создан в 7-30-00.log"}) {
            // Cleared for each target, so the message checked below cannot be left over from the
            // one before.
            error.clear();
            QVERIFY(!window.exportText(target, error));
            QVERIFY(error.contains("ничего не записывается"));
            QVERIFY(!window.exportPdf(target, error));
        }
        // Reading the folder again must leave sizes and write times alone too.
        window.refresh();
        QCOMPARE(stateOf(written.folder()), before);
    }

    // Today's journal, opened a moment ago, holds nothing yet: the archive opens on the
    // newest journal with lines; once today's has some, on today's.
    void opensOnTheNewestJournalThatHasLines()
    {
        WrittenFolder written;
        // The name follows the journal's own pattern, from which the list takes the date; the file
        // itself stays empty.
        const fs::path today = written.folder() / "журнал от 06-11-2026 создан в 7-30-00.log";
        { std::ofstream touch(today); }
        {
            JournalArchiveWindow window(written.source);
            auto* files = window.findChild<QListWidget*>("ListJournalFiles");
            QCOMPARE(files->count(), 5);
            QVERIFY(files->item(0)->text().startsWith("06.11.2026"));
            // Row 0 is the empty journal of 6 November, so the choice falls to row 1, 4 November.
            QCOMPARE(files->currentRow(), 1);
            QCOMPARE(rows(window.findChild<QListView*>("ListArchiveLines")).first(),
                     QString("[04.11.2026/8:30:00] [Источник:Пульт ДК/контакт 0]"));
        }
        { std::ofstream line(today, std::ios::app); line << "[06.11.2026/7:31:00] [Start]\r\n"; }
        // A new window is needed because the starting journal is chosen on opening. The first
        // window is gone by now, its scope having ended before the line was added.
        JournalArchiveWindow window(written.source);
        QCOMPARE(window.findChild<QListWidget*>("ListJournalFiles")->currentRow(), 0);
        // The line was written with "\r\n", and neither character may reach the list.
        QCOMPARE(rows(window.findChild<QListView*>("ListArchiveLines")), QStringList{"[06.11.2026/7:31:00] [Start]"});
    }

    // A filter that matches nothing says so; an export says where it went.
    void theStatusLineSaysWhatCameOfAFilterAndAnExport()
    {
        WrittenFolder written;
        JournalArchiveWindow window(written.source);
        window.show();
        auto* status = window.findChild<QLabel*>("LabelArchiveStatus");
        auto* text = window.findChild<QLineEdit*>("EditArchiveText");
        text->setText("Такого текста нет ни в одном журнале");
        QMetaObject::invokeMethod(text, "returnPressed");
        QCOMPARE(window.shown().lines.size(), std::size_t(0));
        // With a single journal the message stands alone; the count of journals read is added only
        // when all of them are searched, as checked next.
        QCOMPARE(status->text(), QString("Ни одна строка не подходит под отбор"));
        window.findChild<QCheckBox*>("CheckArchiveAllFiles")->setChecked(true);
        QVERIFY2(status->text().startsWith("Ни одна строка не подходит под отбор, журналов прочитано: 4 из 4"),
                 qPrintable(status->text()));
        text->clear();
        QMetaObject::invokeMethod(text, "returnPressed");
        QVERIFY(status->text().startsWith("Строк: 16"));

        QTemporaryDir out;
        for (bool pdf : {false, true}) {
            const QString path = out.filePath(pdf ? "выборка.pdf" : "выборка.txt");
            // Unlike exportText and exportPdf, exportTo also reports to the operator, through the
            // status line and a note.
            QVERIFY(window.exportTo(path, pdf));
            QVERIFY(QFileInfo::exists(path));
            QCOMPARE(status->text(), "Выборка сохранена в \"" + path + "\"");
            // The note is looked for among the top-level widgets by object name. Requiring it to
            // be visible keeps the second pass from picking up the note closed in the first.
            QMessageBox* note = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->objectName() == "ArchiveExportNote")
                    note = box;
            QVERIFY(note);
            QVERIFY2(note->text().contains(path), qPrintable(note->text()));
            // A modal note would block the archive window until it was dismissed.
            QVERIFY(!note->isModal());
            note->close();
            QApplication::processEvents();
        }
    }

    void anEmptyFolderSaysSo()
    {
        QTemporaryDir station;
        const auto reader = makePosixJournalReader();
        // The station folder exists but "Logs Recording" does not, so the reader is given a
        // missing folder, not merely an empty one.
        const JournalArchiveSource source{*reader, station.filePath("Logs Recording").toStdString(),
                                          RegionalFormats::russian()};
        JournalArchiveWindow window(source);
        QCOMPARE(window.findChild<QListWidget*>("ListJournalFiles")->count(), 0);
        QVERIFY(window.findChild<QLabel*>("LabelArchiveStatus")->text().contains("нет журналов"));
        // Looking for journals must not create the folder.
        QVERIFY(!QFileInfo::exists(station.filePath("Logs Recording")));
    }
};

QTEST_MAIN(JournalArchiveWindowTest)
#include "test_journal_archive_window.moc"

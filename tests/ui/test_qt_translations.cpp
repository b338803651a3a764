// Qt's own texts in Russian once the station's look is taken, whatever the locale (the tests
// run in C.UTF-8): the close question's buttons, the line edit's menu, the file dialog; and a
// missing catalogue that leaves the station running and says so.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <unistd.h>

#include "ui/qt_services.h"
#include "ui/qt_translations.h"
#include "ui/station_style.h"

using namespace darvent;

namespace {

// Ё and ё are listed apart because they lie outside the ranges А-Я and а-я. One Cyrillic letter is
// enough, so a partly translated text passes too; the exact wording is compared elsewhere.
bool hasCyrillic(const QString& text) { return text.contains(QRegularExpression("[А-Яа-яЁё]")); }

// Runs `look` on the first modal window that comes up, then closes it if `look` has not
// (a failed check inside must not leave the test waiting in the window's loop).
void onModal(const std::function<void(QWidget*)>& look)
{
    // Has to be armed before the call that opens the dialog: that call returns only once the
    // dialog is closed, while this timer keeps ticking in the dialog's own event loop. One call
    // serves one modal window.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before `look` runs, so that a tick arriving while `look` processes events cannot
        // run it twice. Deletion is deferred because this lambda is still being called from the
        // timer's own signal.
        poll->stop();
        poll->deleteLater();
        look(modal);
        if (modal->isVisible())
            modal->close();
    });
    poll->start();
}

// What standard error receives while `run` runs.
QString stderrOf(const std::function<void()>& run)
{
    // The redirection is made on the descriptor itself, so it catches whatever is written to
    // standard error, whether through C stdio or directly.
    QTemporaryFile file;
    // Without the file `run` is not called at all; a caller that waits for an effect of `run` has
    // to notice that itself.
    if (!file.open())
        return QString();
    // Text buffered earlier goes to the real standard error, not into the capture.
    std::fflush(stderr);
    // Keeps a second descriptor on the real standard error, the only way back after dup2 has
    // replaced it.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    // Flushed while the descriptor still points at the file; later the text would miss the
    // capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The duplicated descriptor shares its position with the file, so after the writes it stands
    // at the end and reading would give nothing.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
}

} // namespace

class QtTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test. The look belongs to the application, so the
    // tests below share it, and the last one relies on the catalogue being in place already.
    void initTestCase() { applyStationLook(*qApp); }

    void closeQuestionAnswersDaOrNet()
    {
        QWidget owner;
        owner.show();
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        QString question;
        QStringList buttons;
        onModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed check here leaves only the lambda, not the test: the failure is recorded,
            // onModal closes the box and askYesNo can return.
            QVERIFY(box);
            question = box->text();
            // The mnemonic mark is taken out, so "&Да" and "Да" count as the same caption.
            for (QAbstractButton* b : box->buttons())
                buttons << b->text().remove('&');
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(dialogs.askYesNo("Сохранить настройки?", DialogIcon::None), Answer::No);
        QCOMPARE(question, QString("Сохранить настройки?"));
        // The order of the buttons depends on the platform's style, so the captions are sorted
        // before they are compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Да", "Нет"}));
    }

    // The question after a failed save on closing: its three buttons in Russian, each giving its
    // own answer; Escape keeps the window open.
    void failedSaveQuestionHasItsThreeRussianButtons()
    {
        QWidget owner;
        owner.show();
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        // The first three strings are object names of buttons; "Escape" names no button and stands
        // for the key.
        const std::pair<const char*, FailedSaveAnswer> cases[] = {
            {"FailedSaveRetry", FailedSaveAnswer::Retry},
            {"FailedSaveDiscard", FailedSaveAnswer::CloseWithoutSaving},
            {"FailedSaveCancel", FailedSaveAnswer::Cancel},
            {"Escape", FailedSaveAnswer::Cancel},
        };
        for (const auto& [button, answer] : cases) {
            QString text;
            QStringList buttons;
            // Armed anew for each case, as one onModal serves one window. The name is held as a
            // QString, so the comparison with "Escape" below compares text and not addresses.
            onModal([&, name = QString(button)](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box);
                text = box->text();
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text().remove('&');
                if (name == "Escape") {
                    QTest::keyClick(box, Qt::Key_Escape);
                    // Without this return the search for a button called "Escape" would find
                    // nothing and fail the check.
                    return;
                }
                auto* chosen = box->findChild<QAbstractButton*>(name);
                QVERIFY(chosen);
                chosen->click();
            });
            QCOMPARE(
                dialogs.askAfterFailedSave("Не удалось сохранить настройки: нет места на диске.", DialogIcon::Error),
                answer);
            QCOMPARE(text, QString("Не удалось сохранить настройки: нет места на диске."));
            buttons.sort();
            QCOMPARE(buttons, (QStringList{"Закрыть без сохранения", "Отмена", "Повторить"}));
        }
    }

    void lineEditMenuSpeaksRussian()
    {
        QLineEdit edit("ZB12");
        edit.selectAll();
        // The caller owns the menu Qt creates here, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        // The menu's entries as Qt names them in its sources, and what the catalogue makes of them.
        const char* const entries[] = {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};
        QStringList texts;
        // Separators have no text to compare. Behind a tab Qt puts the shortcut, which is cut off:
        // "Text\tCtrl+Z" leaves "Text".
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().section('\t', 0, 0);
        // Checked before the loop, which uses the same index for both lists: with seven entries
        // expected, an eighth action would read past the array.
        QCOMPARE(texts.size(), int(std::size(entries)));
        for (int i = 0; i < texts.size(); ++i) {
            const QString russian = QCoreApplication::translate("QLineEdit", entries[i]);
            // translate() hands back the source text when it finds no translation, so a text equal
            // to the source means the catalogue lacks the entry.
            QVERIFY2(russian != QString::fromLatin1(entries[i]), entries[i]);
            QCOMPARE(texts[i], russian);
            QVERIFY2(hasCyrillic(texts[i]), qPrintable(texts[i]));
        }
        QCOMPARE(texts.first(), QString("&Отменить действие"));
    }

    void fileDialogIsQtsOwnAndSpeaksRussian()
    {
        // A desktop's native dialog would speak the desktop's language.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
        QWidget owner;
        owner.show();
        QtDialogs dialogs;
        dialogs.setOwnerWindow(&owner);
        QStringList seen;
        // Set only after the last check in the lambda. If a check leaves early, it stays false,
        // and the final message lists the texts seen up to there.
        bool looked = false;
        onModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // Object names of the labels inside Qt's dialog, each with the source text its
            // translation is looked up by.
            const struct {
                const char* label;
                const char* source;
            } labels[] = {
                {"lookInLabel", "Look in:"}, {"fileNameLabel", "File &name:"}, {"fileTypeLabel", "Files of type:"}};
            for (const auto& l : labels) {
                auto* label = dialog->findChild<QLabel*>(l.label);
                QVERIFY2(label, l.label);
                QCOMPARE(label->text(), QCoreApplication::translate("QFileDialog", l.source));
                QVERIFY2(hasCyrillic(label->text()), qPrintable(label->text()));
                seen << label->text();
            }
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            QVERIFY(buttons);
            for (QAbstractButton* b : buttons->buttons()) {
                QVERIFY2(hasCyrillic(b->text()), qPrintable(b->text()));
                seen << b->text();
            }
            QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Отмена"));
            looked = true;
            dialog->reject();
        });
        // The lambda rejects the dialog, and a rejected choice comes back as an empty optional,
        // not as an empty path.
        QCOMPARE(dialogs.chooseOpenFile("Open Files", "ini (*.ini)"), std::optional<std::string>());
        QVERIFY2(looked, qPrintable(seen.join(" | ")));
    }

    void missingCatalogueKeepsTheStationRunningAndSaysSo()
    {
        // Starts as true so that only a call that really ran and returned false passes; if the
        // capture file could not be opened, this value stays and the test fails.
        bool loaded = true;
        const QString said = stderrOf([&] { loaded = installRussianQtTexts(*qApp, "/nonexistent/translations"); });
        QVERIFY(!loaded);
        QVERIFY2(said.contains("qtbase_ru.qm") && said.contains("/nonexistent/translations"), qPrintable(said));
        QVERIFY2(said.contains("qt6-translations-l10n"), qPrintable(said));
        // The catalogue loaded before still speaks.
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QString("&Отменить действие"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "test_qt_translations.moc"

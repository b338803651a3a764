// The help tab: its controls, Back and Forward through the browser's history, pages and
// pictures served from the archive, the start of the file at every showing, and the
// operator manual the build packs.
#include "ui/help/help_view.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QWheelEvent>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <set>

using darvent::HelpBrowser;
using darvent::HelpLocations;
using darvent::HelpLocator;
using darvent::HelpView;
using darvent::MhtArchive;

namespace {

// DARVENT_TEST_DATA is a string literal set by the build and is joined with "/help/" at compile
// time.
QString dataFile(const char* name) { return QStringLiteral(DARVENT_TEST_DATA "/help/") + QLatin1String(name); }

// A file that cannot be opened gives an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QUrl kRoot(QStringLiteral("file:///C:/SoftDarvent/Help/index.htm"));
const QUrl kSecond(QStringLiteral("file:///C:/SoftDarvent/Help/second.htm"));

// Clicks the link whose text is given, the way the operator does.
void clickLink(QTextBrowser* browser, const QString& text)
{
    // find() searches from the start and returns a cursor selecting the first occurrence, or a
    // null cursor. A failure here ends this helper, not the calling test, whose next check of the
    // source then fails too.
    QTextDocument* doc = browser->document();
    QTextCursor found = doc->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(doc);
    // One character past the start puts the point inside the link rather than on its edge.
    inside.setPosition(found.selectionStart() + 1);
    browser->setTextCursor(inside);
    // Scrolling must come before cursorRect(), which answers in viewport coordinates: a position
    // taken earlier would be stale after the scroll.
    browser->ensureCursorVisible();
    const QPoint at = browser->cursorRect(inside).center();
    // The viewport, not the browser itself, receives the mouse events of the text area.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestHelpView : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and builds a new view, so neither history nor a loaded document passes
    // from one test to the next.
    void init()
    {
        m_view = std::make_unique<HelpView>();
        // Small on purpose for the scrolling test: sample.mht must be taller than the browser, or
        // the scroll bar would have no range.
        m_view->resize(420, 260);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The controls are found by object name, so renaming them in the view makes the check
        // below fail for each test.
        m_back = m_view->findChild<QPushButton*>(QStringLiteral("Button4"));
        m_forward = m_view->findChild<QPushButton*>(QStringLiteral("Button5"));
        m_browser = m_view->findChild<QTextBrowser*>(QStringLiteral("WebBrowser1"));
        QVERIFY(m_back && m_forward && m_browser);
    }
    // Deletes the child controls too; the raw pointers are invalid until init() sets them again.
    void cleanup() { m_view.reset(); }

    void controlsAreLaidOutAsThePanel()
    {
        QCOMPARE(m_view->objectName(), QStringLiteral("TabSheet5"));
        QCOMPARE(m_back->text(), QStringLiteral("Назад"));
        QCOMPARE(m_forward->text(), QStringLiteral("Вперед"));
        // Buttons in one row at the top, Back first; the browser below fills the rest.
        QCOMPARE(m_back->y(), m_forward->y());
        QVERIFY(m_back->x() < m_forward->x());
        // bottom() is the last row of the button, so a browser that starts right beneath it
        // passes.
        QVERIFY(m_browser->y() >= m_back->geometry().bottom());
        // Allows 12 pixels of margin across and about 8 below: at 420 by 260 the browser must be
        // at least 408 wide and reach row 252.
        QVERIFY(m_browser->width() >= m_view->width() - 12);
        QVERIFY(m_browser->geometry().bottom() >= m_view->height() - 8);
        QCOMPARE(m_view->palette().color(QPalette::Window), QColor(79, 79, 79));
        QCOMPARE(m_back->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }

    void backAndForwardWithNothingLoadedDoNothing()
    {
        // The spy is attached before the presses, so it would also catch a change of source that
        // was undone again. Buttons and direct calls are both tried.
        QSignalSpy sourceChanges(m_browser, &QTextBrowser::sourceChanged);
        QTest::mouseClick(m_back, Qt::LeftButton);
        QTest::mouseClick(m_forward, Qt::LeftButton);
        m_view->goBack();
        m_view->goForward();
        QVERIFY(!m_view->hasDocument());
        QCOMPARE(sourceChanges.count(), 0);
        QVERIFY(m_browser->source().isEmpty());
        QVERIFY(m_browser->document()->isEmpty());
    }

    void showsTheRootPageWithItsPictures()
    {
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        QVERIFY(m_view->hasDocument());
        // The root page is reported under its location inside the archive, not under the path of
        // the .mht file.
        QCOMPARE(m_browser->source(), kRoot);
        const QString text = m_browser->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("Соединение с KC-5120 установлено.")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Первая страница")));

        // Pictures by relative Content-Location and by Content-ID, as the page names them.
        const QVariant grey = m_browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("lamp.png")));
        // Compared byte for byte: the picture must come out of the archive's encoding unchanged.
        QCOMPARE(grey.toByteArray(), fileBytes(dataFile("lamp_grey.png")));
        const QVariant red =
            m_browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("cid:lamp.red@fixture")));
        // This picture is decoded and judged by one pixel, which shows that the bytes found by
        // Content-ID are the red lamp and not the grey one.
        const QImage redImage = QImage::fromData(red.toByteArray());
        QVERIFY(!redImage.isNull());
        QCOMPARE(redImage.pixelColor(2, 2), QColor(255, 0, 0));
        // Nothing comes from outside the archive.
        QVERIFY(!m_browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                     .isValid());
    }

    // Walks the history in both directions: first page, link to the second, Back, Forward, then
    // one Forward too many.
    void followingALinkAndBackReturnsToTheFirstPage()
    {
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        clickLink(m_browser, QStringLiteral("Вторая страница"));
        QCOMPARE(m_browser->source(), kSecond);
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Назад к первой")));

        QTest::mouseClick(m_back, Qt::LeftButton);
        QCOMPARE(m_browser->source(), kRoot);
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Соединение с KC-5120 установлено.")));

        QTest::mouseClick(m_forward, Qt::LeftButton);
        QCOMPARE(m_browser->source(), kSecond);
        // At the end of the history Forward changes nothing.
        QTest::mouseClick(m_forward, Qt::LeftButton);
        QCOMPARE(m_browser->source(), kSecond);
    }

    void linksOutOfTheArchiveStayInert()
    {
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        // The signal is emitted directly, because the targets need not exist as links on the page:
        // an outside address, a page the archive lacks, and a part that exists but is a picture.
        // None of them may change the source.
        emit m_browser->anchorClicked(QUrl(QStringLiteral("http://example.org/page.htm")));
        emit m_browser->anchorClicked(QUrl(QStringLiteral("missing.htm")));
        emit m_browser->anchorClicked(QUrl(QStringLiteral("lamp.png")));
        QCOMPARE(m_browser->source(), kRoot);
    }

    void showingAgainReturnsToTheStartOfTheFile()
    {
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        QScrollBar* bar = m_browser->verticalScrollBar();
        // Without a range to scroll, the later check for position 0 would prove nothing.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The same file and the same root address as already shown, so the return to the top
        // cannot rely on the source changing.
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(m_browser->source(), kRoot);
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Соединение с KC-5120 установлено.")));
        // A range is still there, so the 0 above is the top of a laid-out page and not of an empty
        // one.
        QVERIFY(bar->maximum() > 0);

        // The second half starts from another page, where showing the file must change the page as
        // well as the position.
        clickLink(m_browser, QStringLiteral("Вторая страница"));
        QCOMPARE(m_browser->source(), kSecond);
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        QCOMPARE(m_browser->source(), kRoot);
        QCOMPARE(bar->value(), 0);
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Первая страница")));
    }

    void aNewArchiveUnderTheSameNamesIsShownAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("HelpDarvent.mht"));
        // Both rounds use the same path and the same Content-Location, so a page kept from the
        // first round would show "first edition" in the second.
        for (const char* word : {"first edition", "second edition"}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A minimal archive of one part without multipart boundaries: two headers, an empty
            // line, then the HTML.
            file.write(QByteArray("Content-Type: text/html\r\nContent-Location: page.htm\r\n\r\n<p>") + word + "</p>");
            // Closing writes out the buffered bytes before the view reads the file.
            file.close();
            QVERIFY(m_view->showFile(path));
            QCOMPARE(m_browser->toPlainText(), QString::fromLatin1(word));
        }
    }

    void unreadableFileLeavesTheViewAsItWas()
    {
        // Failure is tried twice: here on an empty view, which must stay empty, and below on a
        // view that already shows a document, which must keep it.
        QVERIFY(!m_view->showFile(QStringLiteral("/nonexistent/HelpDarvent.mht")));
        QVERIFY(!m_view->hasDocument());
        QVERIFY(m_view->showFile(dataFile("sample.mht")));
        QTemporaryDir dir;
        QFile junk(dir.filePath(QStringLiteral("junk.mht")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The length is given because the data begins with a zero byte, which would end a C string
        // at once. The 17 counts both control bytes and the text.
        junk.write("\x00\x01 not an archive", 17);
        junk.close();
        QVERIFY(!m_view->showFile(junk.fileName()));
        QCOMPARE(m_browser->source(), kRoot);
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Первая страница")));
    }

    void showHelpTakesTheFirstExistingCandidate()
    {
        QTemporaryDir work;
        // The locator asks the given function whether a path exists. This one always says no, so
        // there is no candidate to show.
        const HelpLocator nowhere({work.path().toStdString(), "", ""}, [](const std::string&) { return false; });
        QVERIFY(!m_view->showHelp(nowhere));
        QVERIFY(!m_view->hasDocument());

        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("Help")));
        QVERIFY(QFile::copy(dataFile("sample.mht"), work.filePath(QStringLiteral("Help/HelpDarvent.mht"))));
        // Now the function asks the disk, where the copy lies in the Help folder of the working
        // directory.
        const HelpLocator inWorkDir({work.path().toStdString(), "", ""}, [&](const std::string& path) {
            return QFile::exists(QString::fromStdString(path));
        });
        QVERIFY(m_view->showHelp(inWorkDir));
        QCOMPARE(m_browser->source(), kRoot);
    }

    void packedManualOpensWithEveryLinkAndPictureInside()
    {
        // The path of the manual comes from the build, so this test checks the packed file itself
        // and not a fixture.
        const MhtArchive manual = MhtArchive::fromFile(DARVENT_HELP_MHT);
        QVERIFY(manual.isValid());
        QCOMPARE(QString::fromStdString(manual.rootPart()->contentLocation), QStringLiteral("index.html"));
        QCOMPARE(QString::fromStdString(manual.rootPart()->charset), QStringLiteral("windows-1251"));
        const QString root = QString::fromStdString(manual.rootHtml());
        QVERIFY(root.contains(QStringLiteral("Контроль и управление системой DARVENT 5000")));

        // Every page, style sheet and picture a page names is in the archive.
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"#]+)"));
        std::set<QString> pages;
        for (const auto& part : manual.parts()) {
            if (!part.isHtml())
                continue;
            pages.insert(QString::fromStdString(part.contentLocation));
            const QString html = QString::fromStdString(MhtArchive::textOf(part));
            QVERIFY2(html.contains(QStringLiteral("charset=windows-1251")), part.contentLocation.c_str());
            // The loop has no step of its own: next() advances the iterator.
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const std::string target = it.next().captured(1).toStdString();
                // Resolved against the page that names it, as a relative reference must be. The
                // message gives the page and the target.
                QVERIFY2(manual.resolve(target, part.contentLocation) != nullptr,
                         (part.contentLocation + " -> " + target).c_str());
            }
        }
        // These pages must be present; further ones are allowed.
        for (const char* page : {"index.html", "main_window.html", "status_strip.html", "settings.html", "help.html",
                                 "demo.html", "command_line.html"})
            QVERIFY2(pages.count(QString::fromLatin1(page)) == 1, page);

        // The result is dereferenced without a check, which relies on the loop above having found
        // status_strip.html among the pages. The same holds for settings.html below.
        const QString status = QString::fromStdString(MhtArchive::textOf(*manual.findByLocation("status_strip.html")));
        for (const char* text : {"Соединение с KC-5120 установлено.", "Отсутствует обмен с системой ZB!", "TxD", "RxD"})
            QVERIFY2(status.contains(QString::fromUtf8(text)), text);
        const QString settings = QString::fromStdString(MhtArchive::textOf(*manual.findByLocation("settings.html")));
        for (const char* text :
             {"Статус управления KC-5120", "Перезагрузка управления", "Принята кодограмма от KC-5120",
              "Повтор передачи кодограммы в KC-5120", "Адрес KC-5120 = 9"})
            QVERIFY2(settings.contains(QString::fromUtf8(text)), text);

        QVERIFY(m_view->showFile(QStringLiteral(DARVENT_HELP_MHT)));
        QCOMPARE(m_browser->source(), QUrl(QStringLiteral("mht:///index.html")));
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("Содержание")));
        clickLink(m_browser, QStringLiteral("Параметры командной строки"));
        QCOMPARE(m_browser->source(), QUrl(QStringLiteral("mht:///command_line.html")));
        QVERIFY(m_browser->toPlainText().contains(QStringLiteral("--controller-port")));
        m_view->goBack();
        QCOMPARE(m_browser->source(), QUrl(QStringLiteral("mht:///index.html")));
    }

    // The manual's body text and headings take the page factor; Ctrl++ and Ctrl+- zoom the
    // whole page, Ctrl+0 takes it back.
    void theManualScalesWithThePageAndZoomsWhole()
    {
        QVERIFY(m_view->showFile(QStringLiteral(DARVENT_HELP_MHT)));
        const auto lineHeight = [this](const char* text) {
            const QTextCursor found = m_browser->document()->find(QString::fromUtf8(text));
            const QTextLayout* layout = found.isNull() ? nullptr : found.block().layout();
            return layout && layout->lineCount() > 0 ? layout->lineAt(0).height() : 0.0;
        };
        const char* body = "Руководство оператора станции";
        const char* heading = "Контроль и управление системой DARVENT 5000";
        m_view->setPageScale(1.0);
        const double body1 = lineHeight(body);
        const double heading1 = lineHeight(heading);
        // The heading must also be taller than the body, which shows that two different styles are
        // being measured.
        QVERIFY(body1 > 0 && heading1 > body1);
        m_view->setPageScale(2.0);
        const double body2 = lineHeight(body);
        const double heading2 = lineHeight(heading);
        // Fonts do not scale exactly, so 20 percent steps around the factor are allowed: a line of
        // 20 must become more than 36 and less than 44.
        QVERIFY2(body2 > body1 * 1.8 && body2 < body1 * 2.2, qPrintable(QString("%1 -> %2").arg(body1).arg(body2)));
        QVERIFY2(heading2 > heading1 * 1.8, qPrintable(QString("%1 -> %2").arg(heading1).arg(heading2)));
        // The contents' numbers stand in the list's indent, as laid out: "13." is not cut at the edge.
        const double number = QFontMetricsF(m_browser->font()).horizontalAdvance(QStringLiteral("13. "));
        const QTextCursor item = m_browser->document()->find(QString::fromUtf8("Вкладка «Помощь»"));
        QVERIFY(!item.isNull());
        const QTextLayout* itemLayout = item.block().layout();
        QVERIFY(itemLayout && itemLayout->lineCount() > 0);
        // The item's number is drawn to the left of its text, so the x of the first line is the
        // room the number has. It is measured at page factor 2, with the width taken from the
        // browser's current font.
        const double indent = itemLayout->lineAt(0).x();
        QVERIFY2(indent >= number, qPrintable(QString("item at %1, number %2").arg(indent).arg(number)));

        // Two steps together must enlarge the lines by more than a fifth, the heading as well as
        // the body.
        QTest::keyClick(m_browser, Qt::Key_Plus, Qt::ControlModifier);
        QTest::keyClick(m_browser, Qt::Key_Plus, Qt::ControlModifier);
        const double bodyZoomed = lineHeight(body);
        QVERIFY2(bodyZoomed > body2 * 1.2, qPrintable(QString("%1 -> %2").arg(body2).arg(bodyZoomed)));
        QVERIFY(lineHeight(heading) > heading2 * 1.2);
        QTest::keyClick(m_browser, Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(lineHeight(body) < bodyZoomed);
        // Ctrl+0 removes the zoom but not the page factor: the heights return to those measured at
        // 2.0, not at 1.0.
        QTest::keyClick(m_browser, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(lineHeight(body), body2);
        QCOMPARE(lineHeight(heading), heading2);
        // The wheel with Ctrl zooms as well.
        QWheelEvent wheel(QPointF(20, 20), m_browser->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // sendEvent() delivers the event before it returns, so the heights can be read straight
        // away.
        QApplication::sendEvent(m_browser->viewport(), &wheel);
        QVERIFY(lineHeight(body) > body2 * 1.1);
        QVERIFY(lineHeight(heading) > heading2 * 1.1);
    }

private:
    // Owns the view and through it the three controls below, which are plain pointers to its
    // children.
    std::unique_ptr<HelpView> m_view;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QTextBrowser* m_browser = nullptr;
};

// The moc file is included after the class because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestHelpView)
#include "test_help_view.moc"

/*
 * Shows the journal model's lines in a read-only text field and opens the archive window on
 * request. The model counts lines added and removed; sync compares these with the frame's own two
 * counts and edits the text by the difference. Both subscriptions lead to that one method and
 * ignore the number they are given, so a repeated call with unchanged counts leaves the text
 * alone.
 */
#include "ui/settings/journal_view_frame.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "core/journal/journal_view.h"
#include "ui/settings/journal_archive_window.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

JournalViewFrame::JournalViewFrame(const JournalView& view, QWidget* parent, const JournalArchiveSource* archive)
    : SettingsFrame("GroupJournalView", QString(), parent), m_view(view), m_archiveSource(archive)
{
    makeLabel("Label928", "Журнал событий", this)->setGeometry(10, 6, 300, 18);
    if (archive) {
        auto* open = new PanelButton("ButtonJournalArchive", archive_texts::kWindowTitle, this);
        open->setGeometry(kJournalViewWidth - 8 - 160, 3, 160, 23);
        connect(open, &PanelButton::released, this, [this] { openArchive(); });
    }
    m_edit = new QTextEdit(this);
    m_edit->setObjectName("RichEdit1");
    m_edit->setReadOnly(true);
    // Lines are text, never markup: a message reads exactly as written.
    m_edit->setAcceptRichText(false);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Colours and font of its own, through the palette and the font, so the page scale
    // reaches its text too.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, QColor(0, 255, 255));
    m_edit->setPalette(palette);
    QFont font(QStringLiteral("Arial"));
    font.setItalic(true);
    font.setPixelSize(16);
    m_edit->setFont(font);
    m_edit->setGeometry(8, 28, kJournalViewWidth - 16, 537);
    m_shownRemoved = view.removed.get();
    m_shownAdded = m_shownRemoved;
    sync();
    keepWhileAlive(m_edit, view.added.subscribe([this](std::uint64_t) { sync(); }));
    keepWhileAlive(m_edit, view.removed.subscribe([this](std::uint64_t) { sync(); }));
}

JournalArchiveWindow* JournalViewFrame::openArchive()
{
    if (!m_archiveSource)
        return nullptr;
    // The QPointer turns null when the window is destroyed, and a new one is then built.
    if (!m_archive) {
        // A window of its own that ends with this frame.
        m_archive = new JournalArchiveWindow(*m_archiveSource, this);
    } else {
        m_archive->refresh();
    }
    m_archive->show();
    m_archive->raise();
    m_archive->activateWindow();
    return m_archive;
}

void JournalViewFrame::sync()
{
    QTextDocument* doc = m_edit->document();
    QScrollBar* bar = m_edit->verticalScrollBar();
    // Taken before the edits below, since they change the maximum; an operator who has scrolled up
    // is not pulled down.
    const bool atEnd = bar->value() == bar->maximum();
    // Lines dropped from the top of the model leave the top of the view.
    while (m_shownRemoved < m_view.removed.get()) {
        // Selecting up to the next block takes the line with its break; the last line has no next
        // block, so its text alone goes.
        QTextCursor cursor(doc->firstBlock());
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        ++m_shownRemoved;
        if (m_shownAdded < m_shownRemoved)
            m_shownAdded = m_shownRemoved;
    }
    while (m_shownAdded < m_view.added.get()) {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        // An empty document already has one block, so the first line goes there without a blank
        // line above it.
        if (!doc->isEmpty())
            cursor.insertBlock();
        cursor.insertText(QString::fromStdString(m_view.line(m_shownAdded)));
        ++m_shownAdded;
    }
    if (atEnd)
        bar->setValue(bar->maximum());
}

} // namespace darvent

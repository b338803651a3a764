#include "ui/help/help_view.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/page_scaler.h"

namespace darvent {

namespace {

const char* const kRelativeBase = "mht:///";

// The operator panel's grey and dark buttons with white text; the page stays light.
const char* const kStyle =
    "QPushButton#Button4, QPushButton#Button5 {"
    " background-color: rgb(40,40,40); color: white; border: 1px solid rgb(20,20,20);"
    " border-radius: 2px; padding: 3px 14px; }"
    "QPushButton#Button4:hover, QPushButton#Button5:hover { background-color: rgb(58,58,58); }"
    "QPushButton#Button4:pressed, QPushButton#Button5:pressed { background-color: rgb(20,20,20); }"
    "QTextBrowser#WebBrowser1 { background-color: white; color: black;"
    " border: 1px solid rgb(30,30,30); }";

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(75, 25);
    return button;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    // Links are followed here so that nothing outside the archive is ever opened.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
    applyTextSize();
}

void HelpBrowser::setPageScale(double factor)
{
    m_pageScale = factor;
    applyTextSize();
}

void HelpBrowser::zoomSteps(int steps)
{
    m_zoom = std::clamp(m_zoom * std::pow(kZoomStep, steps), kMinZoom, kMaxZoom);
    applyTextSize();
}

void HelpBrowser::resetZoom()
{
    m_zoom = 1.0;
    applyTextSize();
}

void HelpBrowser::applyTextSize()
{
    // The document's default font is the browser's: the manual sets no size of its own for
    // body text and sizes its headings relative to it, so the whole page follows.
    QFont text = font();
    text.setPointSizeF(kBodyPoints * m_pageScale * m_zoom);
    // A list's numbers stand in the indent, which Qt keeps at 40 px whatever the font: it grows
    // with the text so that "10." is not cut at the page's edge. Set before the font, whose
    // change lays the page out again.
    document()->setIndentWidth(40.0 * m_pageScale * m_zoom);
    setFont(text);
}

void HelpBrowser::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomSteps(1);
            return;
        case Qt::Key_Minus:
            zoomSteps(-1);
            return;
        case Qt::Key_0:
            resetZoom();
            return;
        default:
            break;
        }
    }
    QTextBrowser::keyPressEvent(event);
}

void HelpBrowser::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0)
            zoomSteps(steps);
        event->accept();
        return;
    }
    QTextBrowser::wheelEvent(event);
}

QUrl HelpBrowser::urlForLocation(const std::string& location)
{
    QString text = QString::fromStdString(location).trimmed();
    // A saved page may carry a Windows path ("C:\Help\page.htm"): make it a file URL.
    if (text.size() > 2 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':') &&
        (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/')))
        return QUrl::fromLocalFile(QLatin1Char('/') + text.replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QUrl url(text);
    if (url.isValid() && !url.isRelative())
        return url;
    return QUrl(QString::fromLatin1(kRelativeBase)).resolved(url);
}

QUrl HelpBrowser::rootUrl() const
{
    const MhtPart* root = m_archive ? m_archive->rootPart() : nullptr;
    if (!root)
        return {};
    if (root->contentLocation.empty())
        return QUrl(QString::fromLatin1(kRelativeBase) + QStringLiteral("index.html"));
    return urlForLocation(root->contentLocation);
}

std::string HelpBrowser::archiveReference(const QUrl& url) const
{
    if (url.scheme() == QLatin1String("mht")) {
        QString path = url.path(QUrl::FullyEncoded);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        return QUrl::fromPercentEncoding(path.toUtf8()).toStdString();
    }
    return url.toString().toStdString();
}

void HelpBrowser::showArchive(std::shared_ptr<const MhtArchive> archive)
{
    if (!archive || !archive->isValid()) {
        m_archive.reset();
        clearHistory();
        document()->clear();
        return;
    }
    m_archive = std::move(archive);
    // Pictures of the previous archive must not survive under the same names.
    document()->clear();
    setSource(rootUrl());
    // The browser may keep the page it believes it shows; the archive may be new.
    if (document()->isEmpty())
        reload();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (!m_archive)
        return {};
    const QUrl current = source();
    const QUrl absolute = name.isRelative() && current.isValid() ? current.resolved(name) : name;
    const std::string base = current.isValid() ? archiveReference(current) : std::string();
    const MhtPart* part = m_archive->resolve(archiveReference(absolute), base);
    if (!part)
        part = m_archive->resolve(name.toString().toStdString(), base);
    if (!part)
        return {};
    switch (type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
    case QTextDocument::MarkdownResource:
        return QString::fromStdString(MhtArchive::textOf(*part));
    default:
        return QByteArray::fromStdString(part->data);
    }
}

void HelpBrowser::followLink(const QUrl& url)
{
    if (!m_archive)
        return;
    const QUrl current = source();
    const QUrl target = url.isRelative() ? current.resolved(url) : url;
    if (target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment)) {
        setSource(target);
        return;
    }
    const MhtPart* part = m_archive->resolve(archiveReference(target), archiveReference(current));
    // Only pages of the archive are shown; links leading out of the manual stay inert.
    if (part && part->isHtml())
        setSource(target);
}

HelpView::HelpView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet5"));
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(79, 79, 79));
    setPalette(shade);
    setAutoFillBackground(true);
    setStyleSheet(QString::fromLatin1(kStyle));

    m_back = makeButton("Button4", QStringLiteral("Назад"), this);
    m_forward = makeButton("Button5", QStringLiteral("Вперед"), this);
    m_browser = new HelpBrowser(this);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addLayout(buttons);
    column->addWidget(m_browser, 1);

    connect(m_back, &QPushButton::clicked, this, &HelpView::goBack);
    connect(m_forward, &QPushButton::clicked, this, &HelpView::goForward);
}

void HelpView::setPageScale(double factor)
{
    const QFont buttons = PageScaler::scaledFont(QApplication::font(), factor);
    for (QPushButton* button : {m_back, m_forward}) {
        button->setFont(buttons);
        button->setMinimumSize(static_cast<int>(std::lround(75 * factor)), static_cast<int>(std::lround(25 * factor)));
    }
    m_browser->setPageScale(factor);
}

bool HelpView::showFile(const QString& path)
{
    auto archive = std::make_shared<const MhtArchive>(MhtArchive::fromFile(QFile::encodeName(path).toStdString()));
    if (!archive->isValid())
        return false;
    m_browser->showArchive(std::move(archive));
    return true;
}

bool HelpView::showHelp(const HelpLocator& locator)
{
    const auto path = locator.locate();
    if (!path)
        return false;
    return showFile(QString::fromStdString(*path));
}

void HelpView::goBack()
{
    if (hasDocument())
        m_browser->backward();
}

void HelpView::goForward()
{
    if (hasDocument())
        m_browser->forward();
}

} // namespace darvent

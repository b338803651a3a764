#include "ui/window_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "ui/page_scaler.h"

namespace darvent {

namespace {

// A window manager's frame is known only once a window is mapped; until then one of the
// program's framed windows tells its size, else a common title bar and border is assumed.
constexpr QMargins kAssumedFrame(4, 30, 4, 4);

QMargins frameOf(const QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !other->windowHandle())
            continue;
        const QMargins margins = other->windowHandle()->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    return kAssumedFrame;
}

QScreen* screenFor(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    if (QScreen* s = window->screen())
        return s;
    return QGuiApplication::primaryScreen();
}

int scaledLength(int length, double factor)
{
    if (length <= 0 || length >= QWIDGETSIZE_MAX)
        return length;
    return std::max(1, static_cast<int>(std::lround(length * factor)));
}

QSize scaledSize(QSize size, double factor)
{
    return QSize(scaledLength(size.width(), factor), scaledLength(size.height(), factor));
}

// Folders and files by their Russian names: Qt's catalogue has no words for the kinds its
// file dialog lists ("Folder", "ini File"), so the dialog would show them in English.
class RussianKinds final : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return QStringLiteral("Диск");
        if (info.isDir())
            return QStringLiteral("Папка");
        if (info.isSymLink() && !info.exists())
            return QStringLiteral("Ссылка");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + suffix;
    }
};

// Shows, as they come, windows to fit: the station's own take the page factor first.
class ScreenFit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || qobject_cast<QMainWindow*>(window))
            return false;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)
            return false;
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
            return false;
        if (WindowScaler* scaler = WindowScaler::of(window))
            scaler->follow(PageFactor::value());
        fitOnScreen(window);
        // Once mapped the frame is the window manager's own: looked at again then.
        QPointer<QWidget> later(window);
        QTimer::singleShot(250, window, [later] {
            if (later && later->isVisible())
                fitOnScreen(later);
        });
        return false;
    }
};

} // namespace

PageFactor& PageFactor::instance()
{
    static PageFactor factor;
    return factor;
}

void PageFactor::set(double factor)
{
    PageFactor& self = instance();
    if (factor == self.m_value)
        return;
    self.m_value = factor;
    emit self.changed(factor);
}

WindowScaler::WindowScaler(QWidget* window, QSize designSize)
    : QObject(window), m_window(window), m_designSize(designSize), m_designSheet(window->styleSheet())
{
    setObjectName("WindowScaler");
    connect(&PageFactor::instance(), &PageFactor::changed, this, [this](double factor) {
        if (!m_window->isVisible())
            return; // taken at the next show
        follow(factor);
        fitOnScreen(m_window);
    });
}

WindowScaler* WindowScaler::of(const QWidget* window)
{
    return window->findChild<WindowScaler*>(QString(), Qt::FindDirectChildrenOnly);
}

void WindowScaler::setDesignStyleSheet(const QString& sheet)
{
    m_designSheet = sheet;
    m_window->setStyleSheet(scaledStyleSheet(sheet, m_factor));
}

QString WindowScaler::scaledStyleSheet(const QString& sheet, double factor)
{
    if (factor == 1.0)
        return sheet;
    static const QRegularExpression length(QStringLiteral(R"((\d+(?:\.\d+)?)(px|pt)\b)"));
    QString out;
    qsizetype from = 0;
    for (auto it = length.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sheet.mid(from, m.capturedStart() - from);
        const double value = m.captured(1).toDouble();
        if (m.captured(2) == QLatin1String("px"))
            out += QString::number(value <= 1.0 ? value : std::max(1.0, std::round(value * factor))) + "px";
        else
            out += QString::number(std::round(value * factor * 10.0) / 10.0) + "pt";
        from = m.capturedEnd();
    }
    out += sheet.mid(from);
    return out;
}

void WindowScaler::record()
{
    m_recorded = true;
    m_designFont = m_window->font();
    for (QWidget* w : m_window->findChildren<QWidget*>()) {
        if (w->isWindow())
            continue;
        const bool limited = w->minimumSize() != QSize(0, 0) || w->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (limited || button)
            m_fixed.push_back({w, w->minimumSize(), w->maximumSize(), button ? button->iconSize() : QSize()});
        if (w->testAttribute(Qt::WA_SetFont))
            m_fonts.push_back({w, w->font()});
    }
}

void WindowScaler::follow(double factor)
{
    if (!m_recorded)
        record();
    if (m_sized && factor == m_pageFactor)
        return; // as it was, or as the operator has sized it since
    m_pageFactor = factor;
    apply(factor);
    // A window taller or wider than the screen at the page factor takes the factor that
    // fits: text never grows quite in step, so it is approached in a few steps.
    const QScreen* screen = screenFor(m_window);
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().marginsRemoved(frameOf(m_window)).size();
    for (int step = 0; step < 4; ++step) {
        const QSize need = m_window->minimumSizeHint();
        if (!need.isValid() || (need.width() <= room.width() && need.height() <= room.height()))
            break;
        const double shrink = std::min(double(room.width()) / need.width(), double(room.height()) / need.height());
        apply(m_factor * std::min(shrink, 0.99));
    }
}

void WindowScaler::apply(double factor)
{
    m_factor = factor;
    m_window->setFont(PageScaler::scaledFont(m_designFont, factor));
    if (!m_designSheet.isEmpty())
        m_window->setStyleSheet(scaledStyleSheet(m_designSheet, factor));
    for (const OwnFont& f : m_fonts)
        if (f.widget)
            f.widget->setFont(PageScaler::scaledFont(f.font, factor));
    for (const Fixed& f : m_fixed) {
        if (!f.widget)
            continue;
        f.widget->setMinimumSize(scaledSize(f.minimum, factor));
        f.widget->setMaximumSize(scaledSize(f.maximum, factor));
        auto* button = qobject_cast<QAbstractButton*>(f.widget.data());
        if (button && f.iconSize.isValid())
            button->setIconSize(scaledSize(f.iconSize, factor));
        // Type does not shrink quite in step with the factor: a button made as wide as its
        // caption stays at least as wide as the caption needs now.
        if (button && f.minimum.width() > 0 && f.maximum.width() >= QWIDGETSIZE_MAX && !button->text().isEmpty())
            button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    }
    if (m_designSize.isValid())
        m_window->resize(scaledSize(m_designSize, factor));
    else if (m_sized || !m_window->testAttribute(Qt::WA_Resized))
        m_window->adjustSize();
    m_sized = true;
}

void fitOnScreen(QWidget* window)
{
    const QScreen* screen = screenFor(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QRect room = area.marginsRemoved(frame);
    QRect client = window->geometry();
    const QSize size = client.size().boundedTo(room.size()).expandedTo(window->minimumSize());
    client.setSize(size);
    if (!window->testAttribute(Qt::WA_Moved)) {
        const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QRect around = parent && parent->isVisible() ? parent->geometry() : room;
        client.moveCenter(around.center());
    }
    // Within the room, the left and top edges first where the window is larger than it.
    client.moveLeft(std::max(room.left(), std::min(client.left(), room.right() - client.width() + 1)));
    client.moveTop(std::max(room.top(), std::min(client.top(), room.bottom() - client.height() + 1)));
    if (client != window->geometry())
        window->setGeometry(client);
}

void keepWindowsOnScreen(QApplication& app)
{
    if (app.findChild<QObject*>(QStringLiteral("ScreenFit"), Qt::FindDirectChildrenOnly))
        return;
    auto* fit = new ScreenFit(&app);
    fit->setObjectName(QStringLiteral("ScreenFit"));
    app.installEventFilter(fit);
}

void prepareFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    static auto* kinds = new RussianKinds; // lives as long as the program, as the dialogs' models may
    dialog.setIconProvider(kinds);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setFont(PageScaler::scaledFont(QApplication::font(), PageFactor::value()));
    // The name takes what the size, kind and date leave; those are as wide as their texts.
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog.resize(scaledSize(QSize(760, 460), PageFactor::value()));
}

} // namespace darvent

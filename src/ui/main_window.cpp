#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/state/image_list.h"
#include "ui/block_status/block_status_window.h"
#include "ui/console/console_tab.h"
#include "ui/audio/player_panel.h"
#include "ui/control/control_tab.h"
#include "ui/scenario/scenario_tab.h"
#include "ui/help/help_view.h"
#include "ui/page_scaler.h"
#include "ui/settings/settings_tab.h"
#include "ui/status_strip.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"
#include "ui/window_fit.h"

namespace darvent {

namespace {

// ImageList1: one coloured square per index; an index without a colour shows no image.
QIcon tabImage(int index)
{
    const auto color = imageListColor(index);
    if (!color)
        return QIcon();
    // Drawn larger than shown: an icon scales its picture down to a scaled tab bar, not up.
    QPixmap pixmap(image_list::kIconSize * 3, image_list::kIconSize * 3);
    pixmap.fill(toQColor(*color));
    return QIcon(pixmap);
}

// The operator's first click or key in the main window (or a window it owns) tells the life
// cycle once, and the watch ends.
class FirstOperatorAction final : public QObject {
public:
    FirstOperatorAction(QWidget& window, WindowLifeCycle& lifeCycle)
        : QObject(&window), m_window(window), m_lifeCycle(lifeCycle)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::KeyPress)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (!widget || !isOurs(widget->window()))
            return false;
        qApp->removeEventFilter(this);
        m_lifeCycle.operatorActed();
        return false;
    }

private:
    bool isOurs(const QWidget* top) const
    {
        for (const QWidget* w = top; w; w = w->parentWidget())
            if (w == &m_window)
                return true;
        return false;
    }
    QWidget& m_window;
    WindowLifeCycle& m_lifeCycle;
};

} // namespace

MainWindow::MainWindow(const StationViews& views, QWidget* parent) : QMainWindow(parent), m_lifeCycle(views.lifeCycle)
{
    setObjectName("Form1");
    new FirstOperatorAction(*this, m_lifeCycle);
    follow(this, views.shell.caption, [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); });

    auto* central = new QWidget(this);
    central->setObjectName("CentralWidget");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName("PageControl1");
    m_pages->setIconSize(QSize(image_list::kIconSize, image_list::kIconSize));
    m_help = new HelpView(m_pages);
    m_help->setObjectName("TabSheet5");

    // TForm2, hidden until a block panel is double-clicked.
    m_blockStatus = new BlockStatusWindow(views.state.blockStatus, views.state.controls, this);
    auto* control = new ControlTab(views.state, *m_blockStatus);
    auto* settings = new SettingsTab(views);
    m_pages->addTab(control, "Контроль");
    auto* console = new ConsoleTab(views.state);
    if (views.player && views.playerControls)
        new PlayerPanel(*views.player, *views.playerControls, console);
    m_pages->addTab(console, "Управление");
    // The four scenario tabs, each built from its description.
    std::vector<QWidget*> scenarioPages;
    for (const ScenarioTabLayout& tab : scenarioTabs()) {
        auto* page = new ScenarioTab(tab, ScenarioTabParts{views.scenarios.tables, views.scenarios.view,
                                                           views.scenarios.simulation, views.scenarios.operations,
                                                           &views.state.contactLamps, &views.diagnostics, &views.link,
                                                           &views.modbusLine});
        m_pages->addTab(page, tab.title);
        scenarioPages.push_back(page);
    }
    m_pages->addTab(settings, "Настройка       ");
    m_pages->addTab(m_help, "Помощь       ");
    bindTabImage(views.shell.overviewTabImage, control);
    // The settings tab shows the changed indicator of the settings file when there is one.
    bindTabImage(views.settingsFile ? views.settingsFile->tabImage : views.shell.settingsTabImage, settings);
    for (QWidget* page : scenarioPages)
        bindTabImage(views.scenarios.view.tabImage, page);

    layout->addWidget(m_pages, 1);
    m_strip = new StatusStrip(views.link, views.shell, views.settingsProgress);
    layout->addWidget(m_strip);
    setCentralWidget(central);

    // Every page scales its controls by the one factor the page area allows.
    m_tabFont = m_pages->tabBar()->font();
    for (int i = 0; i < m_pages->count(); ++i)
        for (PageScaler* scaler : m_pages->widget(i)->findChildren<PageScaler*>())
            m_scalers.push_back(scaler);
    // The stack gives every page the same rectangle; the first one reports it.
    m_pages->widget(0)->installEventFilter(this);

    // The window starts on the screen whole; the first activation maximises it.
    if (const QScreen* s = screen())
        setGeometry(QRect(s->availableGeometry().topLeft(), s->availableGeometry().size().boundedTo(QSize(1280, 800))));
    else
        setGeometry(0, 0, 1280, 800);
    // The one-time scale of the first activation is the page factor here, worked out from
    // the area the window gets (on a 1024-pixel screen it comes to 4/5).
    keepWhileAlive(this, views.shell.maximized.subscribe([this](bool maximized) {
        if (!maximized)
            return;
        // Without a window manager nobody maximises: the window takes the screen's free
        // area itself.
        if (const QScreen* on = screen())
            setGeometry(on->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    }));
}

QSize MainWindow::designPageSize() const
{
    QSize design;
    for (const PageScaler* scaler : m_scalers)
        design = design.expandedTo(scaler->designSize());
    return design;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_pages->widget(0))
        fitPagesSoon();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitPagesSoon()
{
    // A show or a window manager's resize comes as several resizes in a row; the pages are
    // scaled once, to the area they end with.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            fitPages();
        },
        Qt::QueuedConnection);
}

void MainWindow::fitPages()
{
    const QSize area = m_pages->widget(0)->size();
    const QSize design = designPageSize();
    if (!isVisible() || area.isEmpty() || design.isEmpty())
        return;
    const double byWidth = double(area.width()) / design.width();
    const double byHeight = double(area.height()) / design.height();
    const double fit = std::min(byWidth, byHeight);
    double next = m_scale;
    if (fit < m_scale) {
        next = fit;
    } else if (fit > m_scale * (1.0 + kScaleSlack)) {
        // The tab bar and the status strip grow with the factor and take their growth from
        // the page area; a page that then falls short shrinks it back at the next resize.
        const double chrome = m_pages->tabBar()->height() + m_strip->height();
        next = std::min(byWidth, (area.height() + chrome) / (design.height() + chrome / m_scale));
    }
    // Where the area allows the design size and not much more, the pages are drawn as designed.
    if (fit >= 1.0 && next < 1.0 + kScaleSlack)
        next = 1.0;
    applyScale(std::clamp(next, kMinScale, kMaxScale));
}

void MainWindow::applyScale(double factor)
{
    if (factor == m_scale)
        return;
    m_scale = factor;
    m_pages->tabBar()->setFont(PageScaler::scaledFont(m_tabFont, factor));
    const int icon = static_cast<int>(std::lround(image_list::kIconSize * factor));
    m_pages->setIconSize(QSize(icon, icon));
    m_strip->setScale(factor);
    for (PageScaler* scaler : m_scalers)
        scaler->setFactor(factor);
    m_help->setPageScale(factor);
    // The windows that open beside this one take the factor too.
    PageFactor::set(factor);
}

void MainWindow::bindTabImage(const Property<int>& image, QWidget* page)
{
    follow(page, image, [this, page](int index) {
        const int tab = m_pages->indexOf(page);
        if (tab >= 0)
            m_pages->setTabIcon(tab, tabImage(index));
    });
}

void MainWindow::showHelp(const HelpLocator& locator) { m_help->showHelp(locator); }

void MainWindow::setSimulatorWindow(QWidget* simulator)
{
    if (!simulator)
        return;
    auto* key = new QShortcut(QKeySequence(kSimulatorKey), this);
    key->setObjectName("SimulatorShortcut");
    QPointer<QWidget> window(simulator);
    connect(key, &QShortcut::activated, this, [window] {
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        // Qt names the new active window before it tells the old one: none means the
        // activation went to another application.
        const QWidget* now = QApplication::activeWindow();
        m_handedToOwnWindow = now != nullptr && now != this;
    } else if (event->type() == QEvent::WindowActivate) {
        const bool activation = !m_activatedOnce || m_handedToOwnWindow;
        m_handedToOwnWindow = false;
        if (activation)
            activateLifeCycle();
    } else if (event->type() == QEvent::Show) {
        // The pages were laid out before the window counted as visible.
        fitPagesSoon();
    }
    if (event->type() == QEvent::Show && !m_activatedOnce) {
        // The first activation does not wait for the focus: on a display without a window
        // manager, or one that refuses focus to a program started at login, it never comes,
        // and nothing would ever run (no settings, no exchange, no journal, no armed run).
        // It runs once the show has been processed; a focus that comes first runs it there.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_activatedOnce && !m_closed)
                    activateLifeCycle();
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void MainWindow::activateLifeCycle()
{
    m_activatedOnce = true;
    const QScreen* s = screen();
    m_lifeCycle.activate(s ? s->geometry().width() : 0);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A close asked for while the close's own boxes wait for the operator is not a second close.
    if (m_closing) {
        event->ignore();
        return;
    }
    if (!m_closed) {
        m_closing = true;
        const bool close = m_lifeCycle.close();
        m_closing = false;
        // The operator may keep the window open when the settings could not be saved.
        if (!close) {
            event->ignore();
            return;
        }
        m_closed = true;
    }
    event->accept();
    emit closed();
}

} // namespace darvent

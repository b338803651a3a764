#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/state/image_list.h"
#include "ui/block_status/block_status_window.h"
#include "ui/console/console_tab.h"
#include "ui/audio/player_panel.h"
#include "ui/control/control_tab.h"
#include "ui/scenario/scenario_tab.h"
#include "ui/help/help_view.h"
#include "ui/settings/settings_tab.h"
#include "ui/status_strip.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

// ImageList1: one coloured square per index; an index without a colour shows no image.
QIcon tabImage(int index)
{
    const auto color = imageListColor(index);
    if (!color)
        return QIcon();
    QPixmap pixmap(image_list::kIconSize, image_list::kIconSize);
    pixmap.fill(toQColor(*color));
    return QIcon(pixmap);
}

} // namespace

MainWindow::MainWindow(const StationViews& views, QWidget* parent) : QMainWindow(parent), m_lifeCycle(views.lifeCycle)
{
    setObjectName("Form1");
    follow(this, views.shell.caption, [this](const std::string& c) { setWindowTitle(QString::fromStdString(c)); });

    auto* central = new QWidget(this);
    central->setObjectName("CentralWidget");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pages = new QTabWidget(central);
    m_pages->setObjectName("PageControl1");
    m_pages->setIconSize(QSize(16, 16));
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
    bindTabImage(views.shell.tabSheet1Image, control);
    // The settings tab shows the changed indicator of the settings file when there is one.
    bindTabImage(views.settingsFile ? views.settingsFile->tabImage : views.shell.tabSheet4Image, settings);
    for (QWidget* page : scenarioPages)
        bindTabImage(views.scenarios.view.tabImage, page);

    layout->addWidget(m_pages, 1);
    layout->addWidget(new StatusStrip(views.link, views.shell, views.settingsProgress));
    setCentralWidget(central);
    move(0, 0);
    resize(1280, 800);

    keepWhileAlive(this, views.shell.windowScale.subscribe([this](double scale) {
        resize(static_cast<int>(width() * scale), static_cast<int>(height() * scale));
    }));
    keepWhileAlive(this, views.shell.maximized.subscribe([this](bool maximized) {
        if (maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }));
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
    if (!m_closed) {
        m_closed = true;
        m_lifeCycle.close();
    }
    event->accept();
    emit closed();
}

} // namespace darvent

// The main window "Контроль и управление системой DARVENT 5000": assembles the eight tab
// pages and the status strip, shows the tab images and the window geometry, and runs the
// station's life cycle on activation and close.
#pragma once

#include <QMainWindow>

#include <functional>
#include <vector>

#include "core/shell/help_locator.h"
#include "core/shell/shell_services.h"
#include "core/station/station_views.h"

class QTabWidget;

namespace darvent {

class BlockStatusWindow;
class HelpView;
class PageScaler;
class StatusStrip;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const StationViews& views, QWidget* parent = nullptr);

    BlockStatusWindow* blockStatusWindow() const { return m_blockStatus; }
    // The factor the pages are drawn at: their design geometry and fonts times this.
    double pageScale() const { return m_scale; }
    // The area every page's controls need at factor 1.
    QSize designPageSize() const;
    HelpView* helpView() const { return m_help; }
    // Shows the manual from the first candidate path that exists.
    void showHelp(const HelpLocator& locator);
    // The demo's simulator window: F12 on this window shows it again once it was closed.
    void setSimulatorWindow(QWidget* simulator);
    static constexpr Qt::Key kSimulatorKey = Qt::Key_F12;

signals:
    // The window has run its close steps; the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void bindTabImage(const Property<int>& image, QWidget* page);
    // Scales the pages, the tab bar and the status strip to the page area.
    void fitPages();
    void fitPagesSoon();
    void applyScale(double factor);
    void activateLifeCycle();

    // A factor is kept while the area would allow at most this much more, so the tab bar and
    // the strip, which grow with it, cannot make the factor swing to and fro.
    static constexpr double kScaleSlack = 0.01;
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 3.0;

    WindowLifeCycle& m_lifeCycle;
    QTabWidget* m_pages = nullptr;
    StatusStrip* m_strip = nullptr;
    std::vector<PageScaler*> m_scalers;
    QFont m_tabFont;
    double m_scale = 1.0;
    bool m_fitPending = false;
    HelpView* m_help = nullptr;
    BlockStatusWindow* m_blockStatus = nullptr;
    bool m_closed = false;
    bool m_closing = false; // the life cycle's close runs (its boxes wait for the operator)
    // An activation is this window becoming the program's active window: the first time
    // (or its first show, whichever comes first), or when another window of the program
    // hands activation back. Coming back from another application is none.
    bool m_activatedOnce = false;
    bool m_handedToOwnWindow = false;
};

// The help presenter the station calls; it forwards to the window once there is one.
class DeferredHelp final : public HelpPresenter {
public:
    void setTarget(std::function<void()> show) { m_show = std::move(show); }
    void showHelp() override
    {
        if (m_show)
            m_show();
    }

private:
    std::function<void()> m_show;
};

} // namespace darvent

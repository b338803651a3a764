// The main window "Контроль и управление системой DARVENT 5000": eight tab pages and the
// status strip, drawn from the station's typed state; activation and close run the
// station's life cycle.
#pragma once

#include <QMainWindow>

#include "core/shell/help_locator.h"
#include "core/station/station.h"

class QTabWidget;
class QComboBox;

namespace darvent {

class HelpView;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Station& station, QWidget* parent = nullptr);

    HelpView* helpView() const { return m_help; }
    // Shows the manual from the first candidate path that exists.
    void showHelp(const HelpLocator& locator);

signals:
    // The window has run its close steps; the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildControlTab();
    QWidget* buildSettingsTab();
    QWidget* buildPlainTab(const QString& name);
    QWidget* buildStatusStrip();
    void bindTabImage(Property<int>& image, QWidget* page);

    Station& m_station;
    QTabWidget* m_pages = nullptr;
    HelpView* m_help = nullptr;
    bool m_closed = false;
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

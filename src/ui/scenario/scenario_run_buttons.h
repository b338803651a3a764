// The two scenario buttons along the top edge of the settings tab: StartStopScen
// ("Запустить сценарий" / "Остановить сценарий") and PauseScen, shown during a run.
#pragma once

#include <QObject>

class QWidget;

namespace darvent {

class PanelButton;
class ScenarioOperations;
struct ScenarioView;

class ScenarioRunButtons final : public QObject {
    Q_OBJECT
public:
    // Places both buttons on the page; they live and die with it.
    ScenarioRunButtons(const ScenarioView& view, ScenarioOperations& operations, QWidget* page);

    PanelButton* startStop() const { return m_startStop; }
    PanelButton* pause() const { return m_pause; }

private:
    PanelButton* m_startStop;
    PanelButton* m_pause;
};

} // namespace darvent

#include "ui/scenario/scenario_run_buttons.h"

#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_view.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

void followFace(PanelButton* button, const Property<ButtonFace>& face)
{
    follow(button, face, [button](const ButtonFace& f) {
        button->setText(QString::fromStdString(f.caption));
        button->setFace(toQColor(f.color));
        button->setEnabled(f.enabled);
        button->setVisible(f.visible);
    });
}

} // namespace

ScenarioRunButtons::ScenarioRunButtons(const ScenarioView& view, ScenarioOperations& operations, QWidget* page)
    : QObject(page), m_startStop(new PanelButton("StartStopScen", scenario_texts::kStart, page)),
      m_pause(new PanelButton("PauseScen", scenario_texts::kPause, page))
{
    // Above the journal view, right of the column of frames.
    m_startStop->setGeometry(390, 4, 170, 30);
    m_pause->setGeometry(565, 4, 170, 30);
    followFace(m_startStop, view.startStopScen);
    followFace(m_pause, view.pauseScen);
    // A disabled panel receives no mouse presses, so the guard is the widget's own.
    connect(m_startStop, &PanelButton::pressed, this, [&operations] { operations.startStopPressed(); });
    connect(m_pause, &PanelButton::pressed, this, [&operations] { operations.pausePressed(); });
}

} // namespace darvent

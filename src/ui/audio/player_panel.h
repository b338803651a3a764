// The player on the tab "Управление": the playlist panel "PLAY LIST" with `ListBox1` and its
// menu `PopupMenu1`, the play, pause and stop buttons, the `volume` track bar, the play-time
// labels and the level meter `pb1`. It draws the player's view and forwards the operator's
// actions; it places its controls on the page it is given.
#pragma once

#include <QObject>

#include <vector>

#include "core/audio/player_controls.h"
#include "core/audio/player_view.h"

class QListWidget;
class QMenu;
class QSlider;
class QWidget;

namespace darvent {

class PlayerPanel final : public QObject {
    Q_OBJECT
public:
    // Children are created on `page`, which owns them; the panel lives as long as the page.
    PlayerPanel(const PlayerView& view, PlayerControls& controls, QWidget* page);

    QMenu* menu() const { return m_menu; }

private:
    void showLines(const std::vector<std::string>& lines);
    void showSelection(int index);
    void showMissing(const std::vector<bool>& missing);

    const PlayerView& m_view;
    PlayerControls& m_controls;
    QListWidget* m_list = nullptr;
    QMenu* m_menu = nullptr;
    QSlider* m_volume = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace darvent

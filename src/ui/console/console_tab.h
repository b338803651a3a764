// The tab "Управление" (`TabSheet2`): the scrolling area `ScrollBox1` with the 64 block
// strips of the zone console, and beside it ALL and BROADCAST with their lamps. The player
// panel (`ui/audio/PlayerPanel`) places itself below them on this page.
#pragma once

#include <QWidget>

#include "core/state/state_controls.h"

class QScrollArea;

namespace darvent {

class BlockStrip;
class PanelButton;

class ConsoleTab final : public QWidget {
    Q_OBJECT
public:
    ConsoleTab(const StateViews& state, QWidget* parent = nullptr);

    BlockStrip* strip(int block) const { return m_strips.at(static_cast<std::size_t>(block - 1)); }
    QScrollArea* scrollBox() const { return m_scroll; }

private:
    QScrollArea* m_scroll = nullptr;
    std::array<BlockStrip*, kBlockCount> m_strips{};
};

} // namespace darvent

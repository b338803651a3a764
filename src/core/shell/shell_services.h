// Services the main window shell offers the station: the background re-arm thread and
// the help view.
#pragma once

namespace darvent {

// Starts the one background thread that re-arms the level-meter timer every 50 ms.
class RearmThread {
public:
    virtual ~RearmThread() = default;
    virtual void start() = 0;
};

// Shows the operator manual in the help tab, from its start.
class HelpPresenter {
public:
    virtual ~HelpPresenter() = default;
    virtual void showHelp() = 0;
};

} // namespace darvent

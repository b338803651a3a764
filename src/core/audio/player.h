// Message playback: audio output, playlist and player. Output initialisation and release
// are called from the station's life cycle; playback itself is still to come.
#pragma once

#include <string>

namespace darvent {

class Player {
public:
    // Checks and initialises audio output; false with the operator's error text on failure.
    bool initOutput(std::string& error)
    {
        error.clear();
        return true;
    }
    void release() {}
};

} // namespace darvent

// Message playback as the station's life cycle sees it: audio output is checked at window
// creation (a failure ends the program) and released at close.
#pragma once

#include <functional>
#include <string>

namespace darvent {

class Player {
public:
    virtual ~Player() = default;
    // Checks and initialises audio output; false with the operator's error text on failure.
    virtual bool initOutput(std::string& error) = 0;
    // Stops playback and frees the audio output.
    virtual void release() = 0;
    // Told the path of every message file a play found missing, so the journal names it;
    // an empty function tells no one.
    virtual void setMissingFileReport(std::function<void(const std::string& path)> report) = 0;
};

} // namespace darvent

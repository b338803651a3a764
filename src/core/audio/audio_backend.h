// The audio back end the player drives: output start-up, streams decoded from files, their
// transport, volume, position and length, a 128-bin spectrum of what plays, and the
// notification of a stream that has played to its end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace darvent {

// A loaded stream; 0 is no stream. A back end never hands out the same handle twice.
using StreamHandle = std::uint32_t;

// 128 magnitudes of a 256-sample FFT, about 0 ... 1 (a full-scale sine gives about 1 in its bin).
using Spectrum = std::array<float, 128>;

enum class AudioInitResult {
    Ok,
    WrongVersion, // the library found at run time is older than the one the station was built for
    InitFailed,   // the output could not be opened
};

enum class StreamActivity { Stopped, Playing, Paused };

class AudioBackend {
public:
    // Runs on the thread that owns the player, once per natural end of a stream; stopping
    // or freeing a stream is not an end. The handle names the stream that ended.
    using EndHandler = std::function<void(StreamHandle)>;

    virtual ~AudioBackend() = default;

    // The system's playback devices by name, as the sound library lists them; may be empty.
    // Callable whether the output is open or not.
    virtual std::vector<std::string> outputDevices() = 0;
    // Checks the library version, then opens the named output; an empty name opens the
    // system's default. A name the library cannot open fails with InitFailed.
    virtual AudioInitResult init(const std::string& device) = 0;
    // Stops output and frees every stream; the back end may be initialised again.
    virtual void release() = 0;

    // Loads a file as a stream (not yet playing); 0 when it cannot be loaded.
    virtual StreamHandle createStream(const std::string& path) = 0;
    // Without restart a loaded or stopped stream starts at its beginning and a paused one
    // continues; with restart it always starts at its beginning. False when it cannot start.
    virtual bool play(StreamHandle stream, bool restart) = 0;
    virtual void pause(StreamHandle stream) = 0;
    virtual void stop(StreamHandle stream) = 0;
    virtual void freeStream(StreamHandle stream) = 0;
    // 0.0 ... 1.0; kept by the stream across pauses and restarts.
    virtual void setVolume(StreamHandle stream, float volume) = 0;

    // Stopped also for a stream that has ended but whose end was not yet delivered.
    virtual StreamActivity activity(StreamHandle stream) const = 0;
    virtual double positionSeconds(StreamHandle stream) const = 0;
    virtual double lengthSeconds(StreamHandle stream) const = 0;
    // Spectrum of the sound now playing from that stream; zeros when it does not play.
    virtual Spectrum spectrum(StreamHandle stream) = 0;

    virtual void setEndHandler(EndHandler handler) = 0;
};

} // namespace darvent

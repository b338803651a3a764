// The production audio back end: SDL2_mixer decodes message files and plays them on the
// chosen output or the system's default (SDL's dummy and disk drivers run it without a sound card); the spectrum
// comes from the post-mix samples. The audio thread only records samples and posts the
// natural end of a stream, once its last pass has gone out to the device; everything else
// runs on the thread that owns the back end.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"
#include "platform/audio/fft_analyser.h"

class QObject;

namespace darvent {

// Hands work to the owning thread; callable from any thread.
using PostToOwner = std::function<void(std::function<void()>)>;

// Posts to the thread of a Qt object through its event queue.
PostToOwner postThroughQt(QObject* receiver);

struct MixerVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

class SdlAudioBackend final : public AudioBackend {
public:
    static constexpr int kFrequency = 44100;
    // Frames mixed per pass of SDL's audio thread. The thread wakes once a pass for as long as
    // the output is open, playing or not, so a pass is long: 4096 frames, 93 ms, 11 wake-ups a
    // second where 1024 frames made 43. The vendor's library buffered half a second.
    static constexpr int kChunkFrames = 4096;

    explicit SdlAudioBackend(PostToOwner post);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // The mixer at run time must not be older than the one the station was built with.
    static bool versionAccepted(MixerVersion linked, MixerVersion built);
    static MixerVersion linkedVersion();
    static MixerVersion builtVersion();

    std::vector<std::string> outputDevices() override;
    AudioInitResult init(const std::string& device) override;
    void release() override;
    StreamHandle createStream(const std::string& path) override;
    bool play(StreamHandle stream, bool restart) override;
    void pause(StreamHandle stream) override;
    void stop(StreamHandle stream) override;
    void freeStream(StreamHandle stream) override;
    void setVolume(StreamHandle stream, float volume) override;
    StreamActivity activity(StreamHandle stream) const override;
    double positionSeconds(StreamHandle stream) const override;
    double lengthSeconds(StreamHandle stream) const override;
    Spectrum spectrum(StreamHandle stream) override;
    void setEndHandler(EndHandler handler) override { m_endHandler = std::move(handler); }

private:
    struct Stream;
    struct Relay; // lets posted ends outlive the back end safely

    static void onMusicFinished();
    static void onPostMix(void* self, unsigned char* stream, int length);

    Stream* find(StreamHandle handle);
    const Stream* find(StreamHandle handle) const;
    // Halts the mixer's music without taking the halt for an end of stream.
    void halt();
    void deliverEnd(std::uint32_t start);
    void postEnd(std::uint32_t start);
    bool musicRunning() const;

    PostToOwner m_post;
    EndHandler m_endHandler;
    std::shared_ptr<Relay> m_relay;
    std::map<StreamHandle, std::unique_ptr<Stream>> m_streams;
    StreamHandle m_nextHandle = 1;
    std::uint32_t m_starts = 0; // starts of any stream so far; 0 names none
    bool m_open = false;

    // Shared with the audio thread.
    std::atomic<StreamHandle> m_current{0}; // the stream the mixer plays (or has just finished)
    // Which start of it that is. An end names its start, so the end of a play that a new start
    // of the same stream cut off is not taken for the end of the new play.
    std::atomic<std::uint32_t> m_currentStart{0};
    std::atomic<bool> m_halting{false};
    // A play the mixer has run out of while its last pass still sounds: its start in the low
    // half, in the high half the passes still to be mixed before that one has gone out.
    std::atomic<std::uint64_t> m_tail{0};
    // The newest pass, mixed down to mono, and when it was mixed (steady clock).
    std::array<std::atomic<float>, kChunkFrames> m_recent{};
    std::atomic<int> m_recentFrames{0};
    std::atomic<std::int64_t> m_recentMixedAt{0};

    FftAnalyser m_analyser;
};

} // namespace darvent

// Test back end: streams with set lengths that play in the scheduler's virtual time.
// Files have lengths set by the test; a stream past its end stops and its end is
// delivered by deliverEnds(), or held back to let a display tick see it first.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/audio/audio_backend.h"

namespace darvent {

class FakeAudioBackend : public AudioBackend {
public:
    struct Stream {
        std::string path;
        std::int64_t lengthMs = 0;
        StreamActivity state = StreamActivity::Stopped;
        std::int64_t startedAt = 0; // virtual time of the last start or resume
        std::int64_t playedMs = 0;  // before that start
        float volume = 1.0f;
        bool freed = false;
    };

    explicit FakeAudioBackend(std::function<std::int64_t()> now) : m_now(std::move(now)) {}

    // Set by the test.
    AudioInitResult initResult = AudioInitResult::Ok; // of every opening, the default's too
    std::vector<std::string> devices;                 // what outputDevices() lists
    std::set<std::string> refusedDevices;             // named outputs that fail to open though listed
    std::map<std::string, std::int64_t> lengthsMs; // loadable files; others fail to load
    bool playFails = false;
    bool holdEnds = false;      // ends stay pending until deliverEnds() with holdEnds false
    bool duplicateEnds = false; // every end delivered twice, as a library that registers per play would
    Spectrum playingSpectrum{}; // what spectrum() returns while a stream plays

    // Seen by the test.
    std::map<StreamHandle, Stream> streams;
    std::vector<std::string> log; // "create <path>", "play <h>", "pause <h>", "stop <h>", "free <h>", ...
    std::vector<StreamHandle> pendingEnds;
    int inits = 0;
    int releases = 0;
    std::vector<std::string> opened; // the device of every init, "" the default, in order
    bool open = false;
    std::string openDevice; // while open

    std::vector<std::string> outputDevices() override { return devices; }
    AudioInitResult init(const std::string& device) override
    {
        ++inits;
        opened.push_back(device);
        if (initResult != AudioInitResult::Ok)
            return initResult;
        if (open)
            return AudioInitResult::Ok;
        // A name the system does not list cannot be opened, as SDL refuses it.
        const bool listed = std::find(devices.begin(), devices.end(), device) != devices.end();
        if (!device.empty() && (!listed || refusedDevices.count(device) != 0))
            return AudioInitResult::InitFailed;
        open = true;
        openDevice = device;
        return AudioInitResult::Ok;
    }
    void release() override
    {
        ++releases;
        // Stops output and frees every stream, as the library does.
        for (auto& [handle, s] : streams)
            s.freed = true;
        open = false;
        openDevice.clear();
    }

    StreamHandle createStream(const std::string& path) override
    {
        log.push_back("create " + path);
        const auto it = lengthsMs.find(path);
        if (it == lengthsMs.end())
            return 0;
        const StreamHandle handle = m_next++;
        streams[handle] = Stream{path, it->second};
        return handle;
    }
    bool play(StreamHandle h, bool restart) override
    {
        log.push_back("play " + std::to_string(h));
        Stream* s = find(h);
        if (!s || playFails)
            return false;
        if (restart || s->state == StreamActivity::Stopped)
            s->playedMs = 0;
        s->state = StreamActivity::Playing;
        s->startedAt = m_now();
        return true;
    }
    void pause(StreamHandle h) override
    {
        log.push_back("pause " + std::to_string(h));
        if (Stream* s = find(h); s && s->state == StreamActivity::Playing) {
            s->playedMs = position(*s);
            s->state = StreamActivity::Paused;
        }
    }
    void stop(StreamHandle h) override
    {
        log.push_back("stop " + std::to_string(h));
        if (Stream* s = find(h)) {
            s->playedMs = position(*s);
            s->state = StreamActivity::Stopped;
        }
    }
    void freeStream(StreamHandle h) override
    {
        log.push_back("free " + std::to_string(h));
        if (Stream* s = find(h))
            s->freed = true;
    }
    void setVolume(StreamHandle h, float volume) override
    {
        if (Stream* s = find(h))
            s->volume = volume;
    }
    StreamActivity activity(StreamHandle h) const override
    {
        const Stream* s = find(h);
        return s ? s->state : StreamActivity::Stopped;
    }
    double positionSeconds(StreamHandle h) const override
    {
        const Stream* s = find(h);
        return s ? position(*s) / 1000.0 : 0.0;
    }
    double lengthSeconds(StreamHandle h) const override
    {
        const Stream* s = find(h);
        return s ? s->lengthMs / 1000.0 : 0.0;
    }
    Spectrum spectrum(StreamHandle h) override
    {
        const Stream* s = find(h);
        return s && s->state == StreamActivity::Playing ? playingSpectrum : Spectrum{};
    }
    void setEndHandler(EndHandler handler) override { m_handler = std::move(handler); }

    // Streams that have played to their end stop now; their ends become pending.
    void poll()
    {
        for (auto& [handle, s] : streams) {
            if (!s.freed && s.state == StreamActivity::Playing && position(s) >= s.lengthMs) {
                s.playedMs = s.lengthMs;
                s.state = StreamActivity::Stopped;
                pendingEnds.push_back(handle);
                log.push_back("end " + std::to_string(handle));
            }
        }
    }
    // Delivers the pending ends, as the posted notifications reach the UI thread.
    void deliverEnds()
    {
        if (holdEnds)
            return;
        const std::vector<StreamHandle> ends = std::exchange(pendingEnds, {});
        for (const StreamHandle h : ends) {
            for (int copy = 0; copy < (duplicateEnds ? 2 : 1); ++copy)
                if (m_handler)
                    m_handler(h);
        }
    }
    // The stream playing now, or 0.
    StreamHandle playing() const
    {
        for (const auto& [handle, s] : streams)
            if (!s.freed && s.state == StreamActivity::Playing)
                return handle;
        return 0;
    }
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

private:
    Stream* find(StreamHandle h)
    {
        auto it = streams.find(h);
        return it == streams.end() || it->second.freed ? nullptr : &it->second;
    }
    const Stream* find(StreamHandle h) const
    {
        auto it = streams.find(h);
        return it == streams.end() || it->second.freed ? nullptr : &it->second;
    }
    std::int64_t position(const Stream& s) const
    {
        const std::int64_t p = s.playedMs + (s.state == StreamActivity::Playing ? m_now() - s.startedAt : 0);
        return std::min(p, s.lengthMs);
    }

    std::function<std::int64_t()> m_now;
    EndHandler m_handler;
    StreamHandle m_next = 1;
};

} // namespace darvent

#include "platform/audio/sdl_audio_backend.h"

#include <QMetaObject>
#include <QObject>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace darvent {

namespace {
constexpr int kChannels = 2;

// The tail word: start low, passes left high.
constexpr std::uint64_t tailWord(std::uint32_t start, std::uint32_t passes)
{
    return (static_cast<std::uint64_t>(passes) << 32) | start;
}
constexpr std::uint32_t tailStart(std::uint64_t word) { return static_cast<std::uint32_t>(word & 0xFFFFFFFFu); }
constexpr std::uint32_t tailPasses(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The mixer's finished-music hook carries no user data; one back end is open at a time.
std::atomic<SdlAudioBackend*> s_open{nullptr};

int versionNumber(MixerVersion v) { return v.major * 1000000 + v.minor * 1000 + v.patch; }
} // namespace

PostToOwner postThroughQt(QObject* receiver)
{
    return [receiver](std::function<void()> work) {
        QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
    };
}

struct SdlAudioBackend::Stream {
    Mix_Music* music = nullptr;
    StreamActivity state = StreamActivity::Stopped;
    float volume = 1.0f;
    bool endedWhilePaused = false; // its last pass went out after the pause: resuming ends it
};

struct SdlAudioBackend::Relay {
    SdlAudioBackend* owner; // cleared on the owning thread when the back end goes
};

SdlAudioBackend::SdlAudioBackend(PostToOwner post)
    : m_post(std::move(post)), m_relay(std::make_shared<Relay>(Relay{this}))
{
    for (auto& sample : m_recent)
        sample.store(0.0f, std::memory_order_relaxed);
}

SdlAudioBackend::~SdlAudioBackend()
{
    release();
    m_relay->owner = nullptr;
}

bool SdlAudioBackend::versionAccepted(MixerVersion linked, MixerVersion built)
{
    return versionNumber(linked) >= versionNumber(built);
}

MixerVersion SdlAudioBackend::linkedVersion()
{
    const SDL_version* v = Mix_Linked_Version();
    return v ? MixerVersion{v->major, v->minor, v->patch} : MixerVersion{};
}

MixerVersion SdlAudioBackend::builtVersion()
{
    SDL_version v;
    SDL_MIXER_VERSION(&v);
    return MixerVersion{v.major, v.minor, v.patch};
}

std::vector<std::string> SdlAudioBackend::outputDevices()
{
    // SDL lists devices only while its audio subsystem runs; the subsystem counts its users,
    // so an open output stays open and a closed one is started for the listing alone.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return {};
    std::vector<std::string> names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0); name && *name)
            names.emplace_back(name);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

AudioInitResult SdlAudioBackend::init(const std::string& device)
{
    if (m_open)
        return AudioInitResult::Ok;
    if (!versionAccepted(linkedVersion(), builtVersion()))
        return AudioInitResult::WrongVersion;
    // Only a name SDL lists is opened: some drivers take any name (the disk driver as the
    // file to write, a sound server as a sink it may quietly replace by its default).
    if (!device.empty()) {
        const std::vector<std::string> listed = outputDevices();
        if (std::find(listed.begin(), listed.end(), device) == listed.end())
            return AudioInitResult::InitFailed;
    }
    // The audio subsystem brings SDL's event subsystem along, which would otherwise take
    // SIGINT and SIGTERM for itself: the station must still end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return AudioInitResult::InitFailed;
    // Messages are mp3 files: a mixer without an mp3 decoder cannot serve the station.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0 ||
        Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, kChunkFrames,
                            device.empty() ? nullptr : device.c_str(), 0) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return AudioInitResult::InitFailed;
    }
    SdlAudioBackend* expected = nullptr;
    if (!s_open.compare_exchange_strong(expected, this)) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return AudioInitResult::InitFailed;
    }
    Mix_HookMusicFinished(&SdlAudioBackend::onMusicFinished);
    Mix_SetPostMix(&SdlAudioBackend::onPostMix, this);
    m_open = true;
    return AudioInitResult::Ok;
}

void SdlAudioBackend::release()
{
    if (!m_open)
        return;
    halt();
    for (auto& [handle, stream] : m_streams) {
        m_halting = true;
        Mix_FreeMusic(stream->music);
        m_halting = false;
    }
    m_streams.clear();
    Mix_HookMusicFinished(nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = nullptr;
    m_current = 0;
    m_open = false;
}

StreamHandle SdlAudioBackend::createStream(const std::string& path)
{
    if (!m_open)
        return 0;
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music)
        return 0;
    const StreamHandle handle = m_nextHandle++;
    auto stream = std::make_unique<Stream>();
    stream->music = music;
    m_streams.emplace(handle, std::move(stream));
    return handle;
}

bool SdlAudioBackend::play(StreamHandle handle, bool restart)
{
    Stream* stream = find(handle);
    if (!stream)
        return false;
    if (!restart && stream->state == StreamActivity::Paused && m_current == handle) {
        stream->state = StreamActivity::Playing;
        if (stream->endedWhilePaused) {
            stream->endedWhilePaused = false;
            postEnd(m_currentStart);
        } else {
            Mix_ResumeMusic();
        }
        return true;
    }
    stream->endedWhilePaused = false;
    if (m_current != 0) {
        if (Stream* other = find(m_current); other && other != stream)
            other->state = StreamActivity::Stopped;
        halt();
    }
    // Known before the first sample plays, so even a very short stream reports its own end.
    m_current = handle;
    if (++m_starts == 0)
        ++m_starts;
    m_currentStart = m_starts;
    Mix_VolumeMusic(static_cast<int>(std::lround(stream->volume * MIX_MAX_VOLUME)));
    if (Mix_PlayMusic(stream->music, 0) != 0) {
        m_current = 0;
        stream->state = StreamActivity::Stopped;
        return false;
    }
    stream->state = StreamActivity::Playing;
    return true;
}

void SdlAudioBackend::pause(StreamHandle handle)
{
    Stream* stream = find(handle);
    if (!stream || stream->state != StreamActivity::Playing || m_current != handle)
        return;
    Mix_PauseMusic();
    stream->state = StreamActivity::Paused;
}

void SdlAudioBackend::stop(StreamHandle handle)
{
    Stream* stream = find(handle);
    if (!stream)
        return;
    if (m_current == handle) {
        halt();
        m_current = 0;
    }
    stream->state = StreamActivity::Stopped;
}

void SdlAudioBackend::freeStream(StreamHandle handle)
{
    auto it = m_streams.find(handle);
    if (it == m_streams.end())
        return;
    stop(handle);
    m_halting = true;
    Mix_FreeMusic(it->second->music);
    m_halting = false;
    m_streams.erase(it);
}

void SdlAudioBackend::setVolume(StreamHandle handle, float volume)
{
    Stream* stream = find(handle);
    if (!stream)
        return;
    stream->volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_current == handle)
        Mix_VolumeMusic(static_cast<int>(std::lround(stream->volume * MIX_MAX_VOLUME)));
}

StreamActivity SdlAudioBackend::activity(StreamHandle handle) const
{
    const Stream* stream = find(handle);
    if (!stream)
        return StreamActivity::Stopped;
    // A stream that has run out is stopped even before its end has been delivered.
    if (stream->state == StreamActivity::Playing && (m_current != handle || !musicRunning()))
        return StreamActivity::Stopped;
    return stream->state;
}

double SdlAudioBackend::positionSeconds(StreamHandle handle) const
{
    const Stream* stream = find(handle);
    if (!stream)
        return 0.0;
    const double position = Mix_GetMusicPosition(stream->music);
    return position > 0.0 ? position : 0.0;
}

double SdlAudioBackend::lengthSeconds(StreamHandle handle) const
{
    const Stream* stream = find(handle);
    if (!stream)
        return 0.0;
    const double length = Mix_MusicDuration(stream->music);
    return length > 0.0 ? length : 0.0;
}

Spectrum SdlAudioBackend::spectrum(StreamHandle handle)
{
    if (activity(handle) != StreamActivity::Playing)
        return Spectrum{};
    // A pass sounds over about its own length after it was mixed: the window ends at the
    // sample sounding now, so the meter moves at its own pace, not once a pass.
    std::array<float, FftAnalyser::kSize> samples{};
    const int frames = m_recentFrames.load(std::memory_order_acquire);
    const std::int64_t sinceMixed = steadyNanoseconds() - m_recentMixedAt.load(std::memory_order_acquire);
    const std::int64_t sounding = std::clamp<std::int64_t>(sinceMixed, 0, 1'000'000'000) * kFrequency / 1'000'000'000;
    const int size = static_cast<int>(samples.size());
    const int end = std::clamp(static_cast<int>(sounding), std::min(size, frames), frames);
    const int begin = std::max(0, end - size);
    for (int i = begin; i < end; ++i)
        samples[static_cast<std::size_t>(i - begin)] = m_recent[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
    return m_analyser.analyse(samples);
}

SdlAudioBackend::Stream* SdlAudioBackend::find(StreamHandle handle)
{
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : it->second.get();
}

const SdlAudioBackend::Stream* SdlAudioBackend::find(StreamHandle handle) const
{
    auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : it->second.get();
}

void SdlAudioBackend::halt()
{
    // The mixer calls its finished hook from inside the halt, on this thread.
    m_halting = true;
    Mix_HaltMusic();
    m_halting = false;
    m_tail = 0; // a halted stream's last pass is no end of it
}

bool SdlAudioBackend::musicRunning() const
{
    // The mixer calls the finished hook under the audio lock that Mix_PlayingMusic takes, so
    // a stream it has run out of already shows in the tail word.
    return Mix_PlayingMusic() != 0 || (m_current != 0 && tailStart(m_tail.load()) == m_currentStart);
}

void SdlAudioBackend::postEnd(std::uint32_t start)
{
    std::weak_ptr<Relay> relay = m_relay;
    m_post([relay, start] {
        if (auto alive = relay.lock(); alive && alive->owner)
            alive->owner->deliverEnd(start);
    });
}

void SdlAudioBackend::deliverEnd(std::uint32_t start)
{
    // Stopped, freed, replaced or started again since the mixer finished that play: the end
    // went with the play, as a stop's would. A halt clears the tail word, but an end the audio
    // thread posted just before it still arrives here.
    const StreamHandle handle = m_current;
    Stream* stream = find(handle);
    if (!stream || start != m_currentStart)
        return;
    if (stream->state == StreamActivity::Paused) {
        stream->endedWhilePaused = true;
        return;
    }
    if (stream->state != StreamActivity::Playing)
        return;
    stream->state = StreamActivity::Stopped;
    m_current = 0;
    if (m_endHandler)
        m_endHandler(handle);
}

// Audio thread (or inside a halt on the owning thread): record and post, nothing more.
void SdlAudioBackend::onMusicFinished()
{
    SdlAudioBackend* self = s_open.load();
    if (!self || self->m_halting.load())
        return;
    // The owning thread sets both before it starts the music and changes them only while
    // none plays, so they belong to the play that has just run out.
    if (self->m_current.load() == 0)
        return;
    const std::uint32_t start = self->m_currentStart.load();
    // The end lies in the pass being mixed. It is posted when the device asks for the pass
    // after it (this pass's post-mix counts one, the next one's the other), once the last
    // of the message has gone out: a scenario that goes on at the end (another message,
    // zones off) must not cut the message's last tenth of a second.
    self->m_tail = tailWord(start, 2);
}

// Audio thread: keep the newest pass, mixed down to mono, and post an end that is due.
void SdlAudioBackend::onPostMix(void* context, unsigned char* stream, int length)
{
    auto* self = static_cast<SdlAudioBackend*>(context);
    const auto* samples = reinterpret_cast<const Sint16*>(stream);
    const int frames = length / static_cast<int>(sizeof(Sint16) * kChannels);
    const int first = std::max(0, frames - static_cast<int>(self->m_recent.size()));
    for (int f = first; f < frames; ++f) {
        const float mono = (static_cast<float>(samples[2 * f]) + static_cast<float>(samples[2 * f + 1])) / 65536.0f;
        self->m_recent[static_cast<std::size_t>(f - first)].store(mono, std::memory_order_relaxed);
    }
    self->m_recentMixedAt.store(steadyNanoseconds(), std::memory_order_release);
    self->m_recentFrames.store(frames - first, std::memory_order_release);

    // The owning thread clears the word when it halts the music; whichever comes first wins.
    std::uint64_t tail = self->m_tail.load();
    if (tailStart(tail) == 0)
        return;
    if (tailPasses(tail) > 1) {
        self->m_tail.compare_exchange_strong(tail, tailWord(tailStart(tail), tailPasses(tail) - 1));
        return;
    }
    if (self->m_tail.compare_exchange_strong(tail, 0))
        self->postEnd(tailStart(tail));
}

} // namespace darvent

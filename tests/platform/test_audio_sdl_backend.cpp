// The SDL2_mixer back end on SDL's disk driver: what it plays is written to a file, so
// lengths, positions, ends, volume and spectrum are checked against real decoding and
// mixing. The disk driver's delay sets how fast audio time runs.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "platform/audio/sdl_audio_backend.h"
#include "platform/audio/fft_analyser.h"

namespace darvent {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kShortMessage = std::string(DARVENT_MESSAGES_DIR) + "/Отбой тревоги.mp3";
const std::string kLongMessage = std::string(DARVENT_MESSAGES_DIR) + "/Пожарная тревога.mp3";

// 16-bit stereo 44.1 kHz WAV with a sine of `amplitude` (full scale = 1) on both channels;
// with `hzB` and `stretch`, the sine switches between hz and hzB every `stretch` frames.
void writeTone(const fs::path& path, double hz, double seconds, double amplitude, double hzB = 0.0, int stretch = 0)
{
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 44100);
    const std::uint32_t dataBytes = frames * 4;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double f = (stretch > 0 && (i / static_cast<std::uint32_t>(stretch)) % 2 == 1) ? hzB : hz;
        const auto s = static_cast<std::int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * f * i / 44100.0)));
        u16(static_cast<std::uint16_t>(s));
        u16(static_cast<std::uint16_t>(s));
    }
}

class SdlBackendTest : public testing::Test {
protected:
    // How long a wait for an end may take on a heavily loaded machine, where the audio thread
    // gets little time; the waits return as soon as the end has come.
    static constexpr std::chrono::milliseconds kEndLimit = 20s;

    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("darvent-audio-" + std::to_string(::getpid()) + "-" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_output = m_dir / "output.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", m_output.c_str(), 1);
        fast();
    }
    void TearDown() override
    {
        backend.reset();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // The disk driver waits this long after writing a pass (93 ms of sound) before it mixes
    // the next one. Audio time runs up to about 90 times faster than real time.
    void fast() { ::setenv("SDL_DISKAUDIODELAY", "1", 1); }
    // Up to about 18 times faster than real time: room for a loaded machine.
    void moderate() { ::setenv("SDL_DISKAUDIODELAY", "5", 1); }
    // Audio time runs at real time.
    void realTime() { ::unsetenv("SDL_DISKAUDIODELAY"); }
    // A written pass takes kSlowPass to go out, three times its real length.
    static constexpr std::chrono::milliseconds kSlowPass = 300ms;
    void slow() { ::setenv("SDL_DISKAUDIODELAY", std::to_string(kSlowPass.count()).c_str(), 1); }

    // What the output held when the audio thread posted an end.
    struct OutputAtPost {
        bool soundEndWritten = false;
        fs::file_time_type::duration sinceLastWrite{};
    };

    // With `noteOutput`, each post also notes, on the audio thread, what the output holds.
    void open(bool noteOutput = false)
    {
        backend = std::make_unique<SdlAudioBackend>([this, noteOutput](std::function<void()> work) {
            OutputAtPost note;
            if (noteOutput)
                note = {soundEndWritten(), fs::file_time_type::clock::now() - fs::last_write_time(m_output)};
            std::lock_guard lock(m_mutex);
            if (noteOutput)
                m_outputAtPosts.push_back(note);
            m_posted.push_back(std::move(work));
        });
        backend->setEndHandler([this](StreamHandle h) {
            ends.push_back(h);
            endThreads.push_back(std::this_thread::get_id());
            endPositions.push_back(backend->positionSeconds(h));
        });
        ASSERT_EQ(backend->init({}), AudioInitResult::Ok);
    }
    // Runs what the audio thread posted, here on the test's thread.
    void pump()
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(m_mutex);
            work.swap(m_posted);
        }
        for (auto& w : work)
            w();
    }
    std::vector<OutputAtPost> outputAtPosts()
    {
        std::lock_guard lock(m_mutex);
        return m_outputAtPosts;
    }
    // Work the audio thread has posted and the test has not run yet.
    std::size_t postedCount()
    {
        std::lock_guard lock(m_mutex);
        return m_posted.size();
    }
    // Waits without running what the audio thread posts: no end reaches the test meanwhile,
    // however late a loaded machine lets it look.
    bool waitHolding(const std::function<bool()>& condition, std::chrono::milliseconds limit = kEndLimit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            pump();
            if (condition())
                return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Keeps pumping for a while (real time).
    void idle(std::chrono::milliseconds span)
    {
        waitFor([] { return false; }, span);
    }
    // The samples written by the disk driver so far (16-bit stereo, interleaved).
    std::vector<std::int16_t> written() const
    {
        std::ifstream in(m_output, std::ios::binary);
        std::vector<std::int16_t> samples;
        std::int16_t s;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s))
            samples.push_back(s);
        return samples;
    }
    fs::path tone(double hz, double seconds, double amplitude, double hzB = 0.0, int stretch = 0)
    {
        const fs::path path = m_dir / ("tone" + std::to_string(m_tones++) + ".wav");
        writeTone(path, hz, seconds, amplitude, hzB, stretch);
        return path;
    }
    // Whether the output holds a sound that has ended: a sample that is not silent, then a
    // pass's worth of silence up to the end of what was written.
    bool soundEndWritten() const
    {
        const std::vector<std::int16_t> samples = written();
        const auto last = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t v) { return v != 0; });
        return last != samples.rend() && last - samples.rbegin() >= 2 * 1024;
    }
    // Pumps until the end of the sound playing is written out; the time it was first seen.
    std::optional<std::chrono::steady_clock::time_point> waitForSoundEndWritten()
    {
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until && ends.empty()) {
            if (soundEndWritten())
                return std::chrono::steady_clock::now();
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    std::unique_ptr<SdlAudioBackend> backend;
    std::vector<StreamHandle> ends;
    std::vector<std::thread::id> endThreads;
    std::vector<double> endPositions; // where each ended stream stood when its end came
    fs::path m_dir;
    fs::path m_output;

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_posted;
    std::vector<OutputAtPost> m_outputAtPosts;
    int m_tones = 0;
};

TEST(SdlBackendVersion, OlderMixerThanBuiltForIsRefused)
{
    const struct {
        MixerVersion linked;
        bool accepted;
    } cases[] = {
        {{2, 6, 2}, true},  {{2, 6, 3}, true},  {{2, 8, 0}, true},  {{3, 0, 0}, true},
        {{2, 6, 1}, false}, {{2, 5, 9}, false}, {{1, 9, 9}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlAudioBackend::versionAccepted(c.linked, MixerVersion{2, 6, 2}), c.accepted)
            << c.linked.major << "." << c.linked.minor << "." << c.linked.patch;
    // The library this test runs with is the one it was built with.
    EXPECT_TRUE(SdlAudioBackend::versionAccepted(SdlAudioBackend::linkedVersion(), SdlAudioBackend::builtVersion()));
}

TEST_F(SdlBackendTest, OutputThatCannotOpenFailsInitialisation)
{
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlAudioBackend failing([](std::function<void()>) {});
    EXPECT_EQ(failing.init({}), AudioInitResult::InitFailed);
    EXPECT_EQ(failing.createStream(kShortMessage), 0u);
    // Nothing was left half-open: a back end on a working driver opens afterwards.
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    open();
}

TEST_F(SdlBackendTest, ListedOutputsOpenByNameAndAnUnknownNameFails)
{
    // The dummy driver, as the station's tests run it: the disk driver would take a name for
    // the file to write.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlAudioBackend audio([](std::function<void()>) {});
    // Listed before any output is open, and again while one is.
    const std::vector<std::string> devices = audio.outputDevices();
    ASSERT_FALSE(devices.empty());
    for (const std::string& name : devices)
        EXPECT_FALSE(name.empty());
    EXPECT_EQ(audio.init("no such output"), AudioInitResult::InitFailed);
    EXPECT_EQ(audio.createStream(kShortMessage), 0u);
    ASSERT_EQ(audio.init(devices.front()), AudioInitResult::Ok) << devices.front();
    EXPECT_EQ(audio.outputDevices(), devices);
    // Listing did not take the open output's subsystem down with it.
    const StreamHandle h = audio.createStream(kShortMessage);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(audio.play(h, false));
    audio.release();
    // After a failed name the default still opens.
    ASSERT_EQ(audio.init("no such output"), AudioInitResult::InitFailed);
    ASSERT_EQ(audio.init({}), AudioInitResult::Ok);
    audio.release();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
}

// SDL's event subsystem, which audio brings along, would take SIGTERM and SIGINT for itself
// and the station would no longer end on them.
TEST_F(SdlBackendTest, OpenOutputLeavesTerminationSignalsToTheProgram)
{
    for (int signal : {SIGTERM, SIGINT}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SdlAudioBackend audio([](std::function<void()>) {});
            if (audio.init({}) != AudioInitResult::Ok)
                ::_exit(3);
            ::raise(signal);
            ::usleep(500 * 1000);
            ::_exit(4); // the signal was swallowed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "signal " << signal << ", exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
}

TEST_F(SdlBackendTest, FilesThatDoNotDecodeGiveNoStream)
{
    open();
    const fs::path text = m_dir / "not-audio.mp3";
    std::ofstream(text) << "this is not an mp3 file\n";
    EXPECT_EQ(backend->createStream((m_dir / "missing.mp3").string()), 0u);
    EXPECT_EQ(backend->createStream(text.string()), 0u);
    EXPECT_FALSE(backend->play(12345, false));
}

TEST_F(SdlBackendTest, ShippedMessageHasItsLengthAndPositionFollowsPlayAndPause)
{
    realTime();
    open();
    const StreamHandle h = backend->createStream(kLongMessage);
    ASSERT_NE(h, 0u);
    EXPECT_NEAR(backend->lengthSeconds(h), 4.4, 0.2);
    EXPECT_EQ(backend->activity(h), StreamActivity::Stopped);
    EXPECT_DOUBLE_EQ(backend->positionSeconds(h), 0.0);

    ASSERT_TRUE(backend->play(h, false));
    EXPECT_EQ(backend->activity(h), StreamActivity::Playing);
    ASSERT_TRUE(waitFor([&] { return backend->positionSeconds(h) >= 0.5; }));
    backend->pause(h);
    EXPECT_EQ(backend->activity(h), StreamActivity::Paused);
    const double paused = backend->positionSeconds(h);
    EXPECT_LT(paused, 1.0);
    idle(300ms);
    EXPECT_DOUBLE_EQ(backend->positionSeconds(h), paused);

    ASSERT_TRUE(backend->play(h, false)); // continues
    ASSERT_TRUE(waitFor([&] { return backend->positionSeconds(h) >= paused + 0.2; }));
    EXPECT_LT(backend->positionSeconds(h), paused + 1.0);

    ASSERT_TRUE(backend->play(h, true)); // from the beginning
    EXPECT_LT(backend->positionSeconds(h), 0.2);
    EXPECT_TRUE(ends.empty());
}

// Wherever the pauses fall against the end, the stream ends once. Until its last resume the
// test runs nothing the audio thread posts, as a player would that pauses a stream it still
// takes for playing (a stream whose end had been reported would be stopped, and play() would
// start it again); a loaded machine then moves only where the end falls.
TEST_F(SdlBackendTest, NaturalEndIsReportedOnceOnTheOwningThreadAfterPausesAndResumes)
{
    moderate();
    open();
    const struct {
        const char* name;
        std::function<bool(StreamHandle, int)> pauseNow; // before pause i
    } cases[] = {
        {"paused mid-stream", [this](StreamHandle h, int i) { return backend->positionSeconds(h) >= 0.5 * (i + 1); }},
        // From the second pause on, the end the resume handed on is still waiting.
        {"paused after its end was posted", [this](StreamHandle, int) { return postedCount() > 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        endThreads.clear();
        endPositions.clear();
        const StreamHandle h = backend->createStream(kLongMessage);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(backend->play(h, false));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(waitHolding([&] { return c.pauseNow(h, i); }));
            backend->pause(h);
            EXPECT_EQ(backend->activity(h), StreamActivity::Paused);
            const double paused = backend->positionSeconds(h);
            idle(20ms); // an end already posted arrives now and waits for the resume
            EXPECT_TRUE(ends.empty()) << "an end reported while paused, pause " << i;
            EXPECT_DOUBLE_EQ(backend->positionSeconds(h), paused);
            ASSERT_TRUE(backend->play(h, false));
        }
        ASSERT_TRUE(waitFor([&] { return !ends.empty(); }, kEndLimit)) << backend->positionSeconds(h);
        idle(300ms); // several seconds of audio time
        EXPECT_EQ(ends, std::vector<StreamHandle>{h});
        EXPECT_EQ(endThreads.front(), std::this_thread::get_id());
        EXPECT_GT(endPositions.front(), 4.0) << "an end came before the stream had played out";
        EXPECT_EQ(backend->activity(h), StreamActivity::Stopped);

        // Played again, it ends again, once more.
        ASSERT_TRUE(backend->play(h, false));
        ASSERT_TRUE(waitFor([&] { return ends.size() >= 2; }, kEndLimit)) << backend->positionSeconds(h);
        idle(100ms);
        EXPECT_EQ(ends.size(), 2u);
        backend->freeStream(h);
    }
}

TEST_F(SdlBackendTest, StoppingOrFreeingIsNotAnEnd)
{
    moderate();
    open();
    const StreamHandle a = backend->createStream(kShortMessage);
    const StreamHandle b = backend->createStream(kLongMessage);
    const StreamHandle c = backend->createStream(kLongMessage);
    ASSERT_NE(a, 0u);
    // Nothing posted runs before each stop: a stream the test stops had not ended for it,
    // even when a loaded machine looks only after the stream has run out.
    ASSERT_TRUE(backend->play(a, false));
    ASSERT_TRUE(waitHolding([&] { return backend->positionSeconds(a) >= 0.3; }));
    backend->stop(a);
    EXPECT_EQ(backend->activity(a), StreamActivity::Stopped);

    ASSERT_TRUE(backend->play(b, false));
    ASSERT_TRUE(waitHolding([&] { return backend->positionSeconds(b) >= 0.3; }));
    backend->freeStream(b);
    EXPECT_EQ(backend->activity(b), StreamActivity::Stopped);

    ASSERT_TRUE(backend->play(c, false));
    ASSERT_TRUE(waitHolding([&] { return backend->positionSeconds(c) >= 0.3; }));
    ASSERT_TRUE(backend->play(a, false)); // starting another stream stops c

    ASSERT_TRUE(waitFor([&] { return !ends.empty(); }));
    idle(300ms);
    EXPECT_EQ(ends, std::vector<StreamHandle>{a}); // only the stream that ran out
}

TEST_F(SdlBackendTest, EndAlreadyPostedIsDroppedWhenTheStreamIsStoppedFirst)
{
    open();
    const StreamHandle h = backend->createStream(kShortMessage);
    ASSERT_TRUE(backend->play(h, false));
    // Let it run out without running what the audio thread posted.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (backend->activity(h) != StreamActivity::Stopped && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(backend->activity(h), StreamActivity::Stopped); // ended, not yet delivered
    backend->stop(h);
    idle(100ms);
    EXPECT_TRUE(ends.empty());
}

// A stream started again while the end of its previous play still waits to be delivered:
// that play was cut off as by a stop, so its end must not pass for the end of the new one,
// or a scenario would count a repeat and start the next one over the message.
TEST_F(SdlBackendTest, EndOfAPlayStartedAgainIsNotTheEndOfTheNewPlay)
{
    moderate();
    open();
    const fs::path path = tone(1000.0, 3.0, 0.5);
    const struct {
        const char* name;
        bool pauseFirst;
        bool restart;
    } cases[] = {
        {"played again", false, false},
        {"restarted", false, true},
        {"paused, then restarted", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        endPositions.clear();
        const StreamHandle h = backend->createStream(path.string());
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(backend->play(h, false));
        ASSERT_TRUE(waitHolding([&] { return postedCount() > 0; }));
        ASSERT_EQ(backend->activity(h), StreamActivity::Stopped); // ended, not yet delivered
        if (c.pauseFirst)
            backend->pause(h);
        ASSERT_TRUE(backend->play(h, c.restart));
        ASSERT_TRUE(waitFor([&] { return !ends.empty(); }, kEndLimit)) << backend->positionSeconds(h);
        idle(100ms);
        EXPECT_EQ(ends, std::vector<StreamHandle>{h});
        ASSERT_FALSE(endPositions.empty());
        EXPECT_GT(endPositions.front(), 2.9) << "an end came while the new play was still sounding";
        EXPECT_EQ(backend->activity(h), StreamActivity::Stopped);
        backend->freeStream(h);
    }
}

TEST_F(SdlBackendTest, VolumeScalesTheWrittenSamples)
{
    const fs::path path = tone(1000.0, 0.5, 0.8);
    std::vector<int> peaks;
    for (const float volume : {1.0f, 0.5f, 0.25f}) {
        ::setenv("SDL_DISKAUDIOFILE", (m_dir / ("out" + std::to_string(volume) + ".raw")).c_str(), 1);
        m_output = m_dir / ("out" + std::to_string(volume) + ".raw");
        open();
        const StreamHandle h = backend->createStream(path.string());
        ASSERT_NE(h, 0u);
        backend->setVolume(h, volume);
        ASSERT_TRUE(backend->play(h, false));
        ASSERT_TRUE(waitFor([&] { return !ends.empty(); }));
        backend->release(); // closes the output file
        ends.clear();
        int peak = 0;
        for (const std::int16_t s : written())
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        peaks.push_back(peak);
    }
    EXPECT_NEAR(peaks[0], 0.8 * 32767, 300);
    EXPECT_NEAR(static_cast<double>(peaks[1]) / peaks[0], 0.5, 0.02);
    EXPECT_NEAR(static_cast<double>(peaks[2]) / peaks[0], 0.25, 0.02);
}

TEST_F(SdlBackendTest, SpectrumOfAOneKilohertzTonePeaksInItsBin)
{
    realTime();
    open();
    const StreamHandle h = backend->createStream(tone(1000.0, 3.0, 1.0).string());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(backend->spectrum(h), Spectrum{}); // not playing yet
    ASSERT_TRUE(backend->play(h, false));
    ASSERT_TRUE(waitFor([&] { return backend->positionSeconds(h) >= 0.3; }));
    const Spectrum s = backend->spectrum(h);
    // 256 samples at 44.1 kHz: bins 172 Hz apart, 1 kHz falls in bin 6 (5.8).
    const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
    EXPECT_EQ(peak, 6);
    EXPECT_GT(s[6], 0.85f);
    EXPECT_LT(s[6], 1.1f);
    for (const int far : {0, 12, 30, 64, 127})
        EXPECT_LT(s[static_cast<std::size_t>(far)], 0.02f) << far;
    backend->pause(h);
    EXPECT_EQ(backend->spectrum(h), Spectrum{});
}

// A pass goes out over the driver's wait after it is written: the end of a message is posted
// with the pass after the one holding its last sample, once that one has been written and has
// had its time, so what the end sets going (the next message, zones off) never cuts the
// message; until then the stream counts as playing. The output is looked at on the audio
// thread as the end is posted, where a loaded machine cannot make the look come late.
TEST_F(SdlBackendTest, EndComesOnceTheLastPassHasGoneOutNotWhenItIsMixed)
{
    slow();
    open(true);
    const StreamHandle h = backend->createStream(tone(1000.0, 0.05, 0.5).string());
    ASSERT_TRUE(backend->play(h, false));
    ASSERT_TRUE(waitHolding([&] { return soundEndWritten(); }));
    const StreamActivity whileSounding = backend->activity(h);
    // Unless the test was held up for a whole pass and looks only after the end was posted.
    if (postedCount() == 0) {
        EXPECT_EQ(whileSounding, StreamActivity::Playing) << "its last pass is still sounding";
    }
    ASSERT_TRUE(waitFor([&] { return !ends.empty(); }, kEndLimit));
    EXPECT_EQ(ends, std::vector<StreamHandle>{h});
    EXPECT_EQ(backend->activity(h), StreamActivity::Stopped);
    const std::vector<OutputAtPost> notes = outputAtPosts();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].soundEndWritten) << "the end was posted before its last pass was written";
    EXPECT_GE(notes[0].sinceLastWrite, kSlowPass / 2) << "the end was posted as the last pass was written";
}

// Paused while its last pass was going out: nothing more sounds, so resuming it ends it.
TEST_F(SdlBackendTest, StreamPausedAsItsLastPassGoesOutEndsWhenResumed)
{
    realTime();
    open();
    const StreamHandle h = backend->createStream(tone(1000.0, 0.3, 0.5).string());
    ASSERT_TRUE(backend->play(h, false));
    ASSERT_TRUE(waitForSoundEndWritten().has_value());
    backend->pause(h);
    idle(300ms);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(backend->activity(h), StreamActivity::Paused);

    ASSERT_TRUE(backend->play(h, false));
    ASSERT_TRUE(waitFor([&] { return !ends.empty(); }));
    idle(100ms);
    EXPECT_EQ(ends, std::vector<StreamHandle>{h});
    EXPECT_EQ(backend->activity(h), StreamActivity::Stopped);
}

// The meter shows the sound now playing, not the end of the pass mixed last: a tone that
// changes its pitch every half pass shows both pitches, where the newest samples of each
// pass would always be the same half.
TEST_F(SdlBackendTest, SpectrumFollowsTheSoundWithinAPass)
{
    realTime();
    open();
    const StreamHandle h = backend->createStream(tone(1000.0, 3.0, 1.0, 3000.0, SdlAudioBackend::kChunkFrames / 2).string());
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(backend->play(h, false));
    ASSERT_TRUE(waitFor([&] { return backend->positionSeconds(h) >= 0.3; }));
    int low = 0;
    int high = 0;
    int looks = 0;
    for (; looks < 300 && backend->activity(h) == StreamActivity::Playing; ++looks) {
        const Spectrum s = backend->spectrum(h);
        // Bins are 172 Hz apart: 1 kHz in bin 6, 3 kHz in bin 17.
        const auto peak = std::max_element(s.begin(), s.end()) - s.begin();
        low += peak == 6;
        high += peak == 17;
        std::this_thread::sleep_for(3ms);
    }
    ASSERT_GE(looks, 100);
    EXPECT_GE(low, looks / 8) << high;
    EXPECT_GE(high, looks / 8) << low;
}

TEST_F(SdlBackendTest, EndsReachTheQtThreadThroughItsEventQueue)
{
    backend = std::make_unique<SdlAudioBackend>(postThroughQt(QCoreApplication::instance()));
    std::vector<std::thread::id> threads;
    backend->setEndHandler([&](StreamHandle) { threads.push_back(std::this_thread::get_id()); });
    ASSERT_EQ(backend->init({}), AudioInitResult::Ok);
    const StreamHandle h = backend->createStream(kShortMessage);
    ASSERT_TRUE(backend->play(h, false));
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (threads.empty() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
}

TEST(FftAnalyser, FullScaleSineGivesAboutOneInItsBin)
{
    FftAnalyser analyser;
    for (const int bin : {3, 8, 40, 100}) {
        std::array<float, FftAnalyser::kSize> samples{};
        for (int n = 0; n < FftAnalyser::kSize; ++n)
            samples[static_cast<std::size_t>(n)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * n / FftAnalyser::kSize + 0.3));
        const Spectrum s = analyser.analyse(samples);
        const auto k = static_cast<std::size_t>(bin);
        EXPECT_NEAR(s[k], 1.0f, 0.01f) << bin;
        EXPECT_NEAR(s[k - 1], 0.5f, 0.01f) << bin; // the window's neighbours
        EXPECT_NEAR(s[k + 1], 0.5f, 0.01f) << bin;
        EXPECT_LT(s[k + 3], 0.001f) << bin;
    }
    std::array<float, FftAnalyser::kSize> silence{};
    EXPECT_EQ(analyser.analyse(silence), Spectrum{});
}

} // namespace
} // namespace darvent

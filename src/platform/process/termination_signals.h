// SIGTERM, SIGINT and SIGHUP turned into one call on the thread that owns the event loop:
// the first begins the station's orderly end, and every later one waits for that end.
#pragma once

#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace darvent {

// One per process, made on the UI thread once what the end needs exists.
//
// The handler only writes the signal's number into a socket; a thread of its own sleeps in a
// blocking read of it and hands the number to the event loop. The socket is not among the
// descriptors the event loop polls, so it costs the station nothing while no signal comes.
class TerminationSignals {
public:
    // beginEnd runs once, from the event loop, with the first signal's number.
    explicit TerminationSignals(std::function<void(int signal)> beginEnd);
    // Before any signal: the earlier actions come back. Once the end has begun the handlers
    // stay, so a signal during the rest of the process's life still cannot cut it short.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be taken over (they keep their default action).
    bool installed() const { return m_reader.joinable(); }

private:
    std::function<void(int)> m_beginEnd;
    // Lives on the constructing thread; what the reader hands over runs there, and nothing
    // handed over runs once it is gone.
    std::unique_ptr<QObject> m_receiver;
    std::thread m_reader;
};

} // namespace darvent

// SIGTERM, SIGINT and SIGHUP turned into one call on the thread that owns the event loop:
// the first begins the station's orderly end, and every later one waits for that end.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace darvent {

// One per process, made on the UI thread once what the end needs exists.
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
    bool installed() const { return m_notifier != nullptr; }

private:
    std::function<void(int)> m_beginEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace darvent

// A program of the build run as a child process with its standard streams on pipes, for the
// end-to-end tests: output collected while waiting for conditions with a time limit.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;

class Child {
public:
    // env: "NAME=value" sets a variable for the child, a bare "NAME" removes it.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {})
    {
        m_name = argv.empty() ? std::string() : argv[0].substr(argv[0].rfind('/') + 1);
        // Close-on-exec: a later child must not hold this one's standard input open, or an
        // --exit-on-eof simulator never sees its end.
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            std::abort();
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // A test process that crashes takes its children with it instead of leaving a
            // station running on its folders and pseudo-terminals.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            for (const auto& e : env) {
                if (e.find('=') == std::string::npos)
                    unsetenv(e.c_str());
                else
                    putenv(const_cast<char*>(e.c_str()));
            }
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_in = in[1];
        m_out = out[0];
        m_err = err[0];
        fcntl(m_out, F_SETFL, O_NONBLOCK);
        fcntl(m_err, F_SETFL, O_NONBLOCK);
    }
    // Ends the process: SIGTERM, and SIGKILL once the end limit has passed, so that a child
    // that hangs costs the test that limit and a failure, never the whole CTest timeout.
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            if (!reapWithin(m_endLimit)) {
                ADD_FAILURE() << m_name << " (pid " << m_pid << ") did not end within " << m_endLimit.count()
                              << " ms of SIGTERM; killed with SIGKILL";
                kill(m_pid, SIGKILL);
                int status = 0;
                waitpid(m_pid, &status, 0);
            }
        }
        for (int fd : {m_in, m_out, m_err})
            if (fd >= 0)
                close(fd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void signal(int number)
    {
        if (m_pid > 0)
            kill(m_pid, number);
    }
    // The exit status once the process has ended within the limit (collecting its output
    // meanwhile); -1 when it still runs, 1000 + N when signal N ended it.
    int waitForExit(std::chrono::milliseconds limit)
    {
        pump(limit, [&] { return !running(); });
        return m_status;
    }
    // False once the process has ended; an ended process is reaped here, so that it does not
    // linger as a zombie that still answers kill(pid, 0).
    bool running()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = -1;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        return false;
    }
    // How long the destructor waits after SIGTERM before it kills.
    void setEndLimit(std::chrono::milliseconds limit) { m_endLimit = limit; }
    pid_t pid() const { return m_pid; }

    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        ASSERT_EQ(write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // The end of the child's standard input, as when the test's side of the pipe goes.
    void closeInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }

    // Collects output for the given time; returns when `until` says so or time is up.
    template <class Pred>
    bool pump(std::chrono::milliseconds limit, Pred until)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            if (until())
                return true;
            pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
            poll(fds, 2, 20);
            drain(m_out, m_stdout);
            drain(m_err, m_stderr);
        }
        return until();
    }

    const std::string& out() const { return m_stdout; }
    const std::string& err() const { return m_stderr; }

private:
    bool reapWithin(std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (running()) {
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static void drain(int fd, std::string& into)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            into.append(buffer, static_cast<std::size_t>(n));
        }
    }

    std::string m_name;
    pid_t m_pid = -1;
    int m_status = -1;
    std::chrono::milliseconds m_endLimit{10'000};
    int m_in = -1, m_out = -1, m_err = -1;
    std::string m_stdout, m_stderr;
};

// Collects the output of every child until the condition holds or the limit passes; the limit
// only bounds a failing run. A null child (not started yet) is passed over.
template <class Pred>
bool runUntil(std::chrono::milliseconds limit, std::initializer_list<Child*> children, Pred condition)
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() >= end)
            return false;
        for (Child* child : children)
            if (child != nullptr)
                child->pump(std::chrono::milliseconds(10), [] { return false; });
    }
    return true;
}

inline int countOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// darvent-sim on fresh pseudo-terminals once it has named them; empty paths (and a test
// failure) when it does not within 5 s.
struct SimOnPtys {
    std::unique_ptr<Child> child;
    std::string controllerPath;
    std::string modbusPath;
};

inline SimOnPtys startSim(const std::vector<std::string>& options = {})
{
    std::vector<std::string> argv{DARVENT_SIM_BIN, "--exit-on-eof"};
    argv.insert(argv.end(), options.begin(), options.end());
    SimOnPtys sim{std::make_unique<Child>(argv), {}, {}};
    Child& child = *sim.child;
    if (!child.pump(std::chrono::seconds(5), [&] { return child.out().find("modbus: ") != std::string::npos; })) {
        ADD_FAILURE() << "darvent-sim named no pseudo-terminals: " << child.out() << child.err();
        return sim;
    }
    std::smatch m;
    const std::string out = child.out();
    if (std::regex_search(out, m, std::regex("controller: (\\S+)")))
        sim.controllerPath = m[1];
    if (std::regex_search(out, m, std::regex("modbus: (\\S+)")))
        sim.modbusPath = m[1];
    return sim;
}

} // namespace e2e

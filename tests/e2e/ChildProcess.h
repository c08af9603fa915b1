#pragma once
// A real program of ours started for a test, its standard output and error read through one
// pipe. Stopped with SIGTERM (then SIGKILL) when it goes, so no test leaves one running.
#include <sys/types.h>

#include <string>
#include <vector>

namespace skirmish::e2e {

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Running() const { return m_pid > 0; }
    // Waits (bounded) until the output holds `text` after position `from`; its position, or
    // npos when it did not come (also when the program ended first).
    std::size_t WaitFor(const std::string& text, double seconds, std::size_t from = 0);
    // Sends SIGTERM and waits (bounded) for the exit; the exit code, or -1 when it had to be
    // killed or never started. A program that ended on its own gives its exit code.
    int Stop();
    // Everything the program printed so far (complete after Stop).
    const std::string& Output();

private:
    void Drain(int timeoutMs);
    // Notes the exit of a program that ended on its own; true when it has.
    bool Ended();

    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_out = -1;
    std::string m_output;
};

}  // namespace skirmish::e2e

/*
 * Forks and executes a program, then gathers its output in m_output. Nothing reads the pipe in the
 * background: WaitFor, Stop and Output pull text in through Drain. m_pid stays positive until the
 * child is reaped, then becomes -1 so no later call signals or waits for a reused pid.
 */
#include "e2e/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace skirmish::e2e {
namespace {

constexpr auto kStopTimeout = std::chrono::seconds(5);

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and unflushed stdio buffers
        // copied from the parent.
        _exit(127);
    }
    // While the parent held this write end, the pipe could never report end of file.
    close(pipeFds[1]);
    m_out = pipeFds[0];
    // Non-blocking reads let Drain's loop stop once the pipe is empty instead of hanging on a live
    // child.
    if (m_pid > 0) fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    Stop();
    if (m_out >= 0) close(m_out);
}

void ChildProcess::Drain(int timeoutMs) {
    if (m_out < 0) return;
    pollfd fd{m_out, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0) return;
        m_output.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::Ended() {
    int status = 0;
    // A pid of 0 or less counts as ended; a child still running gives false.
    if (m_pid <= 0 || waitpid(m_pid, &status, WNOHANG) != m_pid) return m_pid <= 0;
    m_pid = -1;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Drain(0);
    return true;
}

std::size_t ChildProcess::WaitFor(const std::string& text, double seconds, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const std::size_t at = m_output.find(text, from);
        if (at != std::string::npos || std::chrono::steady_clock::now() >= deadline) return at;
        // Ended drains the last output, so the text is searched for once more.
        if (Ended()) return m_output.find(text, from);
        Drain(20);
    }
}

int ChildProcess::Stop() {
    if (Ended()) return m_exitCode;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Reading while waiting keeps a child from blocking on a full pipe during its shutdown.
        Drain(20);
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            Drain(0);
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}

const std::string& ChildProcess::Output() {
    Drain(0);
    return m_output;
}

}  // namespace skirmish::e2e

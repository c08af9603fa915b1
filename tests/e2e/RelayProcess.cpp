#include "e2e/RelayProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace skirmish::e2e {
namespace {

constexpr int kStartTimeoutMs = 5000;
constexpr auto kStopTimeout = std::chrono::seconds(5);

}  // namespace

RelayProcess::RelayProcess(const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args{
        SKIRMISH_RELAY_PROGRAM, "--bind", "127.0.0.1", "--port", "0", "--region", "eu"};
    // A small relay unless the test sizes it itself.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--max-clients") == extraArgs.end())
        args.insert(args.end(), {"--max-clients", "32"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(SKIRMISH_RELAY_PROGRAM, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    m_out = pipeFds[0];
    if (m_pid < 0) return;
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    const std::string marker = "listening on 127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        Drain(50);
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // It ended before listening (a bad setting): keep what it said and how it ended.
            m_pid = -1;
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Drain(0);
            return;
        }
        const std::size_t at = m_output.find(marker);
        const std::size_t end = at == std::string::npos ? at : m_output.find(' ', at + marker.size());
        if (end != std::string::npos) {
            m_port = static_cast<std::uint16_t>(std::stoi(m_output.substr(at + marker.size())));
            return;
        }
    }
}

RelayProcess::~RelayProcess() {
    Stop();
    if (m_out >= 0) close(m_out);
}

void RelayProcess::Drain(int timeoutMs) {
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

int RelayProcess::Stop() {
    if (m_pid <= 0) return m_exitCode;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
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

const std::string& RelayProcess::Output() {
    Drain(0);
    return m_output;
}

}  // namespace skirmish::e2e

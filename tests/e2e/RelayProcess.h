#pragma once
// The real skirmish-relay program started on 127.0.0.1 with a free port, for tests that
// cross process boundaries. Stopped with SIGTERM (then SIGKILL) when it goes.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace skirmish::e2e {

class RelayProcess {
public:
    // `extraArgs` follow the bind, port and region arguments; without a "--max-clients" of
    // their own the relay takes 32.
    explicit RelayProcess(const std::vector<std::string>& extraArgs = {});
    ~RelayProcess();
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;

    // 0 when the program did not start or never said where it listens.
    std::uint16_t Port() const { return m_port; }
    // Sends SIGTERM and waits (bounded) for the exit; the exit code, or -1 when it had to be
    // killed or was not running. A program that ended on its own gives its exit code.
    int Stop();
    // Everything the program printed so far (complete after Stop).
    const std::string& Output();

private:
    void Drain(int timeoutMs);

    pid_t m_pid = -1;
    int m_exitCode = -1;
    int m_out = -1;
    std::uint16_t m_port = 0;
    std::string m_output;
};

}  // namespace skirmish::e2e

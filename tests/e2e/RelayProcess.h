#pragma once
// The real skirmish-relay program started on 127.0.0.1 with a free port, for tests that
// cross process boundaries. Stopped with SIGTERM (then SIGKILL) when it goes.
#include "e2e/ChildProcess.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skirmish::e2e {

class RelayProcess {
public:
    // `extraArgs` follow the bind, port and region arguments; without a "--max-clients" of
    // their own the relay takes 32.
    explicit RelayProcess(const std::vector<std::string>& extraArgs = {});

    // 0 when the program did not start or never said where it listens.
    std::uint16_t Port() const { return m_port; }
    // "127.0.0.1:PORT", as the game's --relay option takes it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // Sends SIGTERM and waits (bounded) for the exit; the exit code, or -1 when it had to be
    // killed or was not running. A program that ended on its own gives its exit code.
    int Stop() { return m_process.Stop(); }
    // Everything the program printed so far (complete after Stop).
    const std::string& Output() { return m_process.Output(); }

private:
    static std::vector<std::string> Arguments(const std::vector<std::string>& extraArgs);

    ChildProcess m_process;
    std::uint16_t m_port = 0;
};

}  // namespace skirmish::e2e

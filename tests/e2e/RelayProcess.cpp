#include "e2e/RelayProcess.h"

#include <algorithm>

namespace skirmish::e2e {

std::vector<std::string> RelayProcess::Arguments(const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args{"--bind", "127.0.0.1", "--port", "0", "--region", "eu"};
    // A small relay unless the test sizes it itself.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--max-clients") == extraArgs.end())
        args.insert(args.end(), {"--max-clients", "32"});
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return args;
}

RelayProcess::RelayProcess(const std::vector<std::string>& extraArgs)
    : m_process(SKIRMISH_RELAY_PROGRAM, Arguments(extraArgs)) {
    const std::string marker = "listening on 127.0.0.1:";
    // A program that ends before listening (a bad setting) keeps what it said and how it ended.
    const std::size_t at = m_process.WaitFor(marker, 5.0);
    if (at == std::string::npos) return;
    // The port is complete once the text after it has come.
    if (m_process.WaitFor(" ", 1.0, at + marker.size()) == std::string::npos) return;
    m_port = static_cast<std::uint16_t>(std::stoi(m_process.Output().substr(at + marker.size())));
}

}  // namespace skirmish::e2e

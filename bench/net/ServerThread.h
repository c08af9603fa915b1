#pragma once
// Runs a server loop body on its own thread until the guard goes, and tells how much CPU
// time that thread has used, so a figure can say how busy the server was.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace skirmish::bench {

// CPU seconds a running thread has used so far (user and kernel).
inline double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock;
    timespec spent{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &spent) != 0)
        return 0.0;
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

class ServerThread {
public:
    template <typename F>
    explicit ServerThread(F body)
        : m_thread([this, body] {
              m_tid = gettid();
              while (!m_stop.load(std::memory_order_relaxed)) body();
          }) {}
    ~ServerThread() {
        m_stop = true;
        m_thread.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    double CpuSeconds() { return ThreadCpuSeconds(m_thread); }
    // Of those, the seconds spent in the kernel, in the kernel's clock ticks.
    double KernelSeconds() const {
        std::ifstream file("/proc/self/task/" + std::to_string(m_tid.load()) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The name in brackets may hold spaces; the fields after it are plain.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) return 0.0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 15) return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
        return 0.0;
    }

private:
    std::atomic<pid_t> m_tid{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace skirmish::bench

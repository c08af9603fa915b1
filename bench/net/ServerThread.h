#pragma once
// Runs a server loop body on its own thread until the guard goes, and tells how much CPU
// time that thread has used, so a figure can say how busy the server was.
#include <pthread.h>
#include <time.h>

#include <atomic>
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
              while (!m_stop.load(std::memory_order_relaxed)) body();
          }) {}
    ~ServerThread() {
        m_stop = true;
        m_thread.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    double CpuSeconds() { return ThreadCpuSeconds(m_thread); }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace skirmish::bench

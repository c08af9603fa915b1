#pragma once
// Timed sequences: actions after a delay, repeated, next frame or once a condition holds,
// and coroutines that `co_await WaitSeconds{1.5f}` between steps. Each belongs to a component.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace skirmish::platform {

class Component;

struct WaitSeconds {
    float seconds = 0.0f;
};
struct WaitFrame {};
struct WaitUntilTrue {
    std::function<bool()> condition;
};

enum class WaitKind { None, Seconds, Frame, Condition };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0.0f;
    std::function<bool()> condition;
};

// Return type of a coroutine run as a timed sequence.
class Sequence {
public:
    struct promise_type {
        WaitRequest wait;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        std::suspend_always await_transform(WaitSeconds w) {
            wait = {WaitKind::Seconds, w.seconds, {}};
            return {};
        }
        std::suspend_always await_transform(WaitFrame) {
            wait = {WaitKind::Frame, 0.0f, {}};
            return {};
        }
        std::suspend_always await_transform(WaitUntilTrue w) {
            wait = {WaitKind::Condition, 0.0f, std::move(w.condition)};
            return {};
        }
    };

    Sequence() = default;
    explicit Sequence(std::coroutine_handle<promise_type> handle) : m_handle(handle) {}
    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Valid() const { return static_cast<bool>(m_handle); }
    bool Done() const { return !m_handle || m_handle.done(); }
    // Runs up to the next wait; returns what it waits for.
    WaitRequest Resume();

private:
    std::coroutine_handle<promise_type> m_handle;
};

struct SequenceControl {
    bool cancelled = false;
    bool finished = false;
};

// Lets the starter cancel a sequence; reads as not running once it ended for any reason.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::weak_ptr<SequenceControl> control) : m_control(std::move(control)) {}
    void Cancel();
    bool Running() const;

private:
    std::weak_ptr<SequenceControl> m_control;
};

// The runtime's list of sequences, run once per frame after the frame callbacks.
class SequenceRunner {
public:
    SequenceHandle After(Component& owner, double now, float seconds, std::function<void()> action);
    SequenceHandle Every(Component& owner, double now, float period, float firstAfter,
                         std::function<void()> action);
    SequenceHandle NextFrame(Component& owner, std::uint64_t frame, std::function<void()> action);
    SequenceHandle WaitUntil(Component& owner, std::function<bool()> condition, std::function<void()> action);
    SequenceHandle Start(Component& owner, double now, std::uint64_t frame, Sequence sequence);

    void RunDue(double now, std::uint64_t frame);
    void CancelOwner(const Component& owner);
    std::size_t Count() const { return m_entries.size(); }

private:
    enum class Kind { Once, Repeat, Frame, Condition, Coroutine };
    struct Entry {
        const Component* owner = nullptr;
        std::weak_ptr<void> ownerToken;
        Kind kind = Kind::Once;
        double due = 0.0;
        float period = 0.0f;
        std::uint64_t frame = 0;
        std::function<void()> action;
        std::function<bool()> condition;
        Sequence coroutine;
        WaitRequest wait;
        std::shared_ptr<SequenceControl> control = std::make_shared<SequenceControl>();
    };

    SequenceHandle Add(Entry entry);
    bool IsDue(const Entry& entry, double now, std::uint64_t frame) const;
    // Runs one entry; false when it has ended.
    bool Run(Entry& entry, double now, std::uint64_t frame);
    void Schedule(Entry& entry, const WaitRequest& wait, double now, std::uint64_t frame);

    std::vector<std::unique_ptr<Entry>> m_entries;
};

}  // namespace skirmish::platform

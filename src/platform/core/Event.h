#pragma once
// A multicast event: subscribers are called in subscription order. Subscribing or
// unsubscribing while the event is being raised is safe: a removed subscriber is not called
// again, one added joins from the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace skirmish::platform {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    SubscriptionId Subscribe(Callback callback) {
        const SubscriptionId id = ++m_lastId;
        m_subscribers.push_back({id, std::move(callback)});
        return id;
    }
    // Removes one subscription; an unknown or zero id does nothing.
    void Unsubscribe(SubscriptionId id) {
        for (auto& s : m_subscribers) {
            if (s.id == id) s.id = 0;
        }
        if (m_raising == 0) Compact();
    }
    bool HasSubscribers() const {
        for (const auto& s : m_subscribers) {
            if (s.id != 0) return true;
        }
        return false;
    }
    std::size_t SubscriberCount() const {
        std::size_t n = 0;
        for (const auto& s : m_subscribers) n += s.id != 0;
        return n;
    }
    void Raise(Args... args) {
        ++m_raising;
        const std::size_t count = m_subscribers.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m_subscribers[i].id == 0) continue;
            // Copy: the callback may unsubscribe itself while it runs.
            Callback callback = m_subscribers[i].callback;
            callback(args...);
        }
        if (--m_raising == 0) Compact();
    }
    void Clear() {
        for (auto& s : m_subscribers) s.id = 0;
        if (m_raising == 0) Compact();
    }

private:
    struct Subscriber {
        SubscriptionId id;
        Callback callback;
    };
    void Compact() {
        std::erase_if(m_subscribers, [](const Subscriber& s) { return s.id == 0; });
    }

    std::vector<Subscriber> m_subscribers;
    SubscriptionId m_lastId = 0;
    int m_raising = 0;
};

// Unsubscribes when it goes out of scope or is reset; for components that subscribe on enable.
template <typename... Args>
class Subscription {
public:
    Subscription() = default;
    Subscription(Event<Args...>& event, typename Event<Args...>::Callback callback)
        : m_event(&event), m_id(event.Subscribe(std::move(callback))) {}
    Subscription(Subscription&& other) noexcept
        : m_event(std::exchange(other.m_event, nullptr)), m_id(std::exchange(other.m_id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_event = std::exchange(other.m_event, nullptr);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (m_event) m_event->Unsubscribe(m_id);
        m_event = nullptr;
        m_id = 0;
    }
    bool Active() const { return m_event != nullptr; }

private:
    Event<Args...>* m_event = nullptr;
    SubscriptionId m_id = 0;
};

}  // namespace skirmish::platform

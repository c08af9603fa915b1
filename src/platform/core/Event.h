#pragma once
// A multicast event: subscribers are called in subscription order. Subscribing or
// unsubscribing while the event is being raised is safe: a removed subscriber is not called
// again, one added joins from the next raise. A subscriber that throws is logged and the
// others still run. A Subscription may outlive its event (widgets and the menus that listen
// to them die in any order): it holds only a weak token of the event's subscriber list.
#include "platform/core/Log.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace skirmish::platform {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Subscription;

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    // Subscribers belong to one event; a copy would call them twice or lose them.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    SubscriptionId Subscribe(Callback callback) {
        const SubscriptionId id = ++m_core->lastId;
        m_core->subscribers.push_back({id, std::make_shared<const Callback>(std::move(callback))});
        return id;
    }
    // Removes one subscription; an unknown or zero id does nothing.
    void Unsubscribe(SubscriptionId id) { m_core->Unsubscribe(id); }
    bool HasSubscribers() const { return SubscriberCount() > 0; }
    std::size_t SubscriberCount() const {
        std::size_t n = 0;
        for (const auto& s : m_core->subscribers) n += s.id != 0;
        return n;
    }
    void Raise(Args... args) {
        // Held for the whole raise: a subscriber may destroy the object that owns this event.
        const std::shared_ptr<Core> core = m_core;
        ++core->raising;
        const std::size_t count = core->subscribers.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (core->subscribers[i].id == 0) continue;
            // Held: the callback may unsubscribe itself while it runs.
            const std::shared_ptr<const Callback> callback = core->subscribers[i].callback;
            try {
                (*callback)(args...);
            } catch (const std::exception& e) {
                LogError("A subscriber of an event failed: {}", e.what());
            } catch (...) {
                LogError("A subscriber of an event failed");
            }
        }
        if (--core->raising == 0) core->Compact();
    }
    void Clear() {
        for (auto& s : m_core->subscribers) s.id = 0;
        if (m_core->raising == 0) m_core->Compact();
    }

private:
    friend class Subscription<Args...>;

    struct Subscriber {
        SubscriptionId id;
        std::shared_ptr<const Callback> callback;
    };
    struct Core {
        std::vector<Subscriber> subscribers;
        SubscriptionId lastId = 0;
        int raising = 0;

        void Unsubscribe(SubscriptionId id) {
            for (auto& s : subscribers) {
                if (s.id == id) s.id = 0;
            }
            if (raising == 0) Compact();
        }
        void Compact() {
            std::erase_if(subscribers, [](const Subscriber& s) { return s.id == 0; });
        }
    };

    std::shared_ptr<Core> m_core = std::make_shared<Core>();
};

// Unsubscribes when it goes out of scope or is reset; for components that subscribe on enable.
// Safe whichever of the event and the subscription goes first.
template <typename... Args>
class Subscription {
public:
    Subscription() = default;
    Subscription(Event<Args...>& event, typename Event<Args...>::Callback callback)
        : m_core(event.m_core), m_id(event.Subscribe(std::move(callback))) {}
    Subscription(Subscription&& other) noexcept
        : m_core(std::exchange(other.m_core, {})), m_id(std::exchange(other.m_id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            m_core = std::exchange(other.m_core, {});
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset() {
        if (auto core = m_core.lock()) core->Unsubscribe(m_id);
        m_core.reset();
        m_id = 0;
    }
    // Subscribed to an event that still exists.
    bool Active() const { return m_id != 0 && !m_core.expired(); }

private:
    using Core = typename Event<Args...>::Core;
    std::weak_ptr<Core> m_core;
    SubscriptionId m_id = 0;
};

}  // namespace skirmish::platform

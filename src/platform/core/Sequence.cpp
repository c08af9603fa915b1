/*
 * Runs delayed, repeated and conditional actions and coroutines, all kept as entries in one list.
 * The starting methods fill an entry and return a weak handle to its shared control flags. RunDue
 * then runs the entries that are due and erases those that finished, were cancelled or lost their
 * owner. A coroutine leaves its next wait in its promise; Resume passes it out and Schedule turns
 * it into a due time or frame.
 */
#include "platform/core/Sequence.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace skirmish::platform {

void Sequence::promise_type::unhandled_exception() {
    // Rethrowing is how the exception's type is recovered for the log. Once this returns, the
    // coroutine goes to its final suspend, so Done() turns true and the runner ends the entry like
    // a normal finish.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        LogError("A timed sequence failed: {}", e.what());
    } catch (...) {
        LogError("A timed sequence failed with an unknown error");
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (m_handle) m_handle.destroy();
        m_handle = std::exchange(other.m_handle, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (m_handle) m_handle.destroy();
}

WaitRequest Sequence::Resume() {
    if (Done()) return {};
    m_handle.promise().wait = {};
    m_handle.resume();
    if (m_handle.done()) return {};
    return std::move(m_handle.promise().wait);
}

void SequenceHandle::Cancel() {
    // Just sets a flag, so a sequence may cancel itself from its own action; RunDue erases the
    // entry later.
    if (auto control = m_control.lock()) control->cancelled = true;
}

bool SequenceHandle::Running() const {
    auto control = m_control.lock();
    return control && !control->cancelled && !control->finished;
}

SequenceHandle SequenceRunner::Add(Entry entry) {
    // Each entry gets its own allocation so that a reference to it stays valid when a running
    // action adds more and m_entries reallocates.
    auto owned = std::make_unique<Entry>(std::move(entry));
    SequenceHandle handle(owned->control);
    m_entries.push_back(std::move(owned));
    return handle;
}

SequenceHandle SequenceRunner::After(Component& owner, double now, float seconds,
                                     std::function<void()> action) {
    Entry e;
    e.owner = &owner;
    e.ownerToken = owner.Token();
    e.kind = Kind::Once;
    e.due = now + std::max(0.0f, seconds);
    e.action = std::move(action);
    return Add(std::move(e));
}

SequenceHandle SequenceRunner::Every(Component& owner, double now, float period, float firstAfter,
                                     std::function<void()> action) {
    Entry e;
    e.owner = &owner;
    e.ownerToken = owner.Token();
    e.kind = Kind::Repeat;
    e.due = now + std::max(0.0f, firstAfter);
    e.period = std::max(period, 0.0f);
    e.action = std::move(action);
    return Add(std::move(e));
}

SequenceHandle SequenceRunner::NextFrame(Component& owner, std::uint64_t frame,
                                         std::function<void()> action) {
    Entry e;
    e.owner = &owner;
    e.ownerToken = owner.Token();
    e.kind = Kind::Frame;
    // Given frame 10, the action is due once the frame number passes 10, so in frame 11 at the
    // earliest.
    e.frame = frame;
    e.action = std::move(action);
    return Add(std::move(e));
}

SequenceHandle SequenceRunner::WaitUntil(Component& owner, std::function<bool()> condition,
                                         std::function<void()> action) {
    Entry e;
    e.owner = &owner;
    e.ownerToken = owner.Token();
    e.kind = Kind::Condition;
    e.condition = std::move(condition);
    e.action = std::move(action);
    return Add(std::move(e));
}

SequenceHandle SequenceRunner::Start(Component& owner, double now, std::uint64_t frame, Sequence sequence) {
    if (!sequence.Valid()) return {};
    Entry e;
    e.owner = &owner;
    e.ownerToken = owner.Token();
    e.kind = Kind::Coroutine;
    e.coroutine = std::move(sequence);
    auto owned = std::make_unique<Entry>(std::move(e));
    SequenceHandle handle(owned->control);
    // A coroutine runs at once up to its first wait, like a direct call.
    Entry& entry = *owned;
    // Listed before its first step, so that CancelOwner called from inside the coroutine already
    // reaches this entry.
    m_entries.push_back(std::move(owned));
    const WaitRequest wait = entry.coroutine.Resume();
    if (entry.coroutine.Done()) {
        entry.control->finished = true;
    } else {
        Schedule(entry, wait, now, frame);
    }
    return handle;
}

void SequenceRunner::Schedule(Entry& entry, const WaitRequest& wait, double now, std::uint64_t frame) {
    entry.wait = wait;
    switch (wait.kind) {
        case WaitKind::Seconds:
            entry.due = now + std::max(0.0f, wait.seconds);
            break;
        case WaitKind::None:
        case WaitKind::Frame:
            entry.frame = frame;
            break;
        case WaitKind::Condition:
            break;
    }
}

bool SequenceRunner::IsDue(const Entry& entry, double now, std::uint64_t frame) const {
    switch (entry.kind) {
        case Kind::Once:
        case Kind::Repeat:
            // The small allowance absorbs rounding in the clock: a due time of 1.5 counts as
            // reached at 1.4999999995.
            return now + 1e-9 >= entry.due;
        case Kind::Frame:
            return frame > entry.frame;
        case Kind::Condition:
            return true;
        case Kind::Coroutine:
            switch (entry.wait.kind) {
                case WaitKind::Seconds:
                    return now + 1e-9 >= entry.due;
                case WaitKind::None:
                case WaitKind::Frame:
                    return frame > entry.frame;
                case WaitKind::Condition:
                    return true;
            }
    }
    return false;
}

bool SequenceRunner::Run(Entry& entry, double now, std::uint64_t frame) {
    try {
        switch (entry.kind) {
            case Kind::Once:
            case Kind::Frame:
                entry.action();
                return false;
            case Kind::Repeat:
                entry.action();
                // Counting from the old due time avoids drift, and the lower bound drops missed
                // periods. With a period of 0.5 and due at 2.0, a run at 2.1 gives 2.5, while a
                // run at 3.2 gives 3.200001 instead of a due time in the past.
                entry.due = std::max(entry.due + entry.period, now + 1e-6);
                return true;
            case Kind::Condition:
                if (!entry.condition()) return true;
                entry.action();
                return false;
            case Kind::Coroutine: {
                if (entry.wait.kind == WaitKind::Condition && !entry.wait.condition()) return true;
                const WaitRequest next = entry.coroutine.Resume();
                if (entry.coroutine.Done()) return false;
                Schedule(entry, next, now, frame);
                return true;
            }
        }
    } catch (const std::exception& e) {
        LogError("A timed sequence failed: {}", e.what());
    }
    // Reached after a caught exception, so a repeating action that throws is not tried again.
    return false;
}

void SequenceRunner::RunDue(double now, std::uint64_t frame) {
    // Sequences started during this pass wait for the next one.
    const std::size_t count = m_entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *m_entries[i];
        // Checked for each entry just before it runs, because an earlier action in this pass may
        // have cancelled it or destroyed its owner.
        if (entry.control->cancelled || entry.control->finished || entry.ownerToken.expired()) continue;
        if (!IsDue(entry, now, frame)) continue;
        if (!Run(entry, now, frame)) entry.control->finished = true;
    }
    std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) {
        return e->control->cancelled || e->control->finished || e->ownerToken.expired();
    });
}

void SequenceRunner::CancelOwner(const Component& owner) {
    for (auto& entry : m_entries) {
        // The owner pointer is compared by address and not followed. Entries are flagged rather
        // than erased, since this may be called while RunDue is walking the list.
        if (entry->owner == &owner) entry->control->cancelled = true;
    }
}

}  // namespace skirmish::platform

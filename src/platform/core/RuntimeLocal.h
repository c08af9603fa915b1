#pragma once
// A value that reads like a static but lives once per runtime (so several clients can share
// a process). `RuntimeLocal<int> counter;` then `counter.Get()` in the current runtime.
#include "platform/core/Runtime.h"

namespace skirmish::platform {

template <typename T>
class RuntimeLocal {
public:
    RuntimeLocal() : m_slot(Runtime::AllocateLocalSlot()) {}
    RuntimeLocal(const RuntimeLocal&) = delete;
    RuntimeLocal& operator=(const RuntimeLocal&) = delete;

    T& Get() const { return Get(Runtime::Current()); }
    T& Get(Runtime& runtime) const { return runtime.template LocalSlot<T>(m_slot); }
    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }

private:
    std::size_t m_slot;
};

}  // namespace skirmish::platform

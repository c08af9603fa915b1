#pragma once
// A scene-wide component found in the current runtime's scene on first use and then kept
// weakly: a destroyed one reads as none, and the next use looks again (a new scene has its own).
#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"

namespace skirmish::platform {

template <typename T>
class SceneInstance {
public:
    T* Get() const {
        Handle<T>& kept = m_kept.Get();
        if (!kept) kept = Handle<T>(Runtime::Current().GetScene().template FindObjectOfType<T>(true));
        return kept.Get();
    }

private:
    RuntimeLocal<Handle<T>> m_kept;
};

}  // namespace skirmish::platform

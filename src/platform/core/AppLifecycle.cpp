/*
 * Raises the quit event at most once, setting the flag first so a handler that calls Quit again
 * returns at once.
 */
#include "platform/core/AppLifecycle.h"

#include "platform/core/Runtime.h"

namespace skirmish::platform {

AppLifecycle& AppLifecycle::Of(Runtime& runtime) {
    return runtime.System<AppLifecycle>();
}

void AppLifecycle::Quit() {
    if (m_quitting) return;
    m_quitting = true;
    OnApplicationQuit.Raise();
}

}  // namespace skirmish::platform

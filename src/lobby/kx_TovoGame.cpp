/*
 * Keeps one registered session object per runtime. Awake registers the first and destroys any
 * later one, Instance falls back to a search of the scene, and OnDestroy withdraws the
 * registration.
 */
#include "lobby/kx_TovoGame.h"

#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/SceneObject.h"

namespace skirmish {

namespace {
const platform::RuntimeLocal<platform::Handle<kx_TovoGame>> g_instance;
}

kx_TovoGame* kx_TovoGame::Instance() {
    platform::Handle<kx_TovoGame>& instance = g_instance.Get();
    if (!instance) instance = platform::Runtime::Current().GetScene().FindObjectOfType<kx_TovoGame>(true);
    return instance.Get();
}

void kx_TovoGame::Awake() {
    // A second session object (a lobby template placed twice) must not replace the first.
    kx_TovoGame* existing = g_instance.Get().Get();
    if (existing && existing != this) {
        GetScene().Destroy(Object());
        return;
    }
    g_instance.Get() = platform::Handle<kx_TovoGame>(this);
    Object().SetKeepAcrossLoads(true);
}

void kx_TovoGame::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the entry of the object that stays.
    if (g_instance.Get().Get() == this) g_instance.Get().Reset();
}

}  // namespace skirmish

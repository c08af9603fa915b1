/*
 * Starts effects by instantiating their templates; the replay and tracer helpers both go through
 * PlayEffect. A failed start gives an empty handle rather than an error, so callers must check it
 * before use.
 */
#include "platform/render/Effects.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Tracer.h"

namespace skirmish::platform {

Handle<SceneObject> PlayEffect(Runtime& runtime, std::string_view name, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
    auto made = runtime.Content().Instantiate(name, position, rotation, parent);
    if (!made) {
        LogWarning("Effect {} does not play: {}", name, made.Error().ToString());
        return {};
    }
    return made.Value();
}

void ReplayEffect(Runtime& runtime, Handle<SceneObject>& kept, std::string_view name, Transform& at) {
    // If creation fails, `kept` stays empty, so the next call tries again and warns again.
    if (!kept) {
        kept = PlayEffect(runtime, name, at.Position(), at.Rotation(), &at);
        if (SceneObject* made = kept.Get()) {
            for (auto* particles : made->GetComponentsInChildren<ParticleSystem>(true))
                particles->destroyWhenDone = false;
        }
        return;
    }
    for (auto* particles : kept->GetComponentsInChildren<ParticleSystem>()) {
        particles->Stop(false);
        particles->Play();
    }
}

Handle<SceneObject> FireTracer(Runtime& runtime, const glm::vec3& from, const glm::vec3& to,
                               std::string_view name) {
    Handle<SceneObject> object = PlayEffect(runtime, name, from, LookRotation(to - from));
    SceneObject* live = object.Get();
    // PlayEffect has already logged the failure.
    if (!live) return object;
    if (Tracer* tracer = live->GetComponent<Tracer>()) {
        tracer->Fire(from, to);
    } else {
        // The object is still returned and stays in the scene, only without a streak.
        LogWarning("Effect {} has no Tracer to fire", name);
    }
    return object;
}

}  // namespace skirmish::platform

#pragma once
// Effects are object templates (assets/templates/FX_*.json) built from particle systems,
// tracers and lights; these start one by name at a point. A missing or broken template logs
// once per call and the game goes on without the picture.
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string_view>

namespace skirmish::platform {

class Runtime;
class Transform;

// The effect at a world pose, optionally under a parent (a muzzle flash follows its gun).
Handle<SceneObject> PlayEffect(Runtime& runtime, std::string_view name, const glm::vec3& position,
                               const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                               Transform* parent = nullptr);
// An effect made once under `at` and restarted on each later call (a muzzle flash fired every
// shot): building it from its template each time costs more than the rest of the shot.
void ReplayEffect(Runtime& runtime, Handle<SceneObject>& kept, std::string_view name, Transform& at);
// A bullet's streak from the muzzle to where the shot landed.
Handle<SceneObject> FireTracer(Runtime& runtime, const glm::vec3& from, const glm::vec3& to,
                               std::string_view name = "FX_BulletTracer");

}  // namespace skirmish::platform

/*
 * Moves a watcher's camera once per frame, either behind a followed character or in free flight
 * driven by touch input and keys. OnUpdate first replaces a target that has gone, then follows or
 * flies, then clears the input. The target and its index change together, and index -1 means free
 * flight. The index counts into a list of live characters that is fetched anew each time, so it is
 * a place to resume from and not a lasting identity.
 */
#include "hud/WatchCamera.h"

#include "hud/CameraTargets.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {

void kx_SpectatorCamera::CycleTarget(bool next) {
    const std::vector<platform::Transform*> actors = LiveActors(kx_GameManager::Instance());
    if (actors.empty()) return FreeCamera();
    const int count = static_cast<int>(actors.size());
    const auto current = std::find(actors.begin(), actors.end(), Following());
    int index = current != actors.end() ? static_cast<int>(current - actors.begin()) : -1;
    // With nobody followed, the start is chosen so that one step lands on an end of the list: next
    // goes from -1 to 0, and previous goes from 0 to -1, which wraps to the last, 3 of 4
    // characters.
    if (index < 0) index = next ? -1 : 0;
    m_index = WrapIndex(index, next ? 1 : -1, count);
    m_target = actors[static_cast<std::size_t>(m_index)]->Object();
}

void kx_SpectatorCamera::FreeCamera() {
    m_target = nullptr;
    m_index = -1;
}

// A target that is destroyed or inactive counts as gone, which is what makes RecheckTarget look
// for another.
platform::Transform* kx_SpectatorCamera::Following() const {
    platform::SceneObject* target = m_target.Get();
    return target && target->ActiveInHierarchy() ? &target->GetTransform() : nullptr;
}

void kx_SpectatorCamera::OnEnable() {
    kx_Tickable::OnEnable();
    if (auto* camera = Object().GetComponent<platform::Camera>()) {
        // Registers this camera as the one rendering; the name tags and clamped icons ask the
        // manager for it when they project world points.
        if (kx_GameManager* manager = kx_GameManager::Instance()) manager->CameraRendered(*camera);
    }
}

void kx_SpectatorCamera::RecheckTarget() {
    if (m_index < 0 || Following()) return;
    const std::vector<platform::Transform*> actors = LiveActors(kx_GameManager::Instance());
    if (actors.empty()) return FreeCamera();
    // The list closed over the one that left: its old place holds the next character.
    m_index = std::min(m_index, static_cast<int>(actors.size()) - 1);
    m_target = actors[static_cast<std::size_t>(m_index)]->Object();
}

void kx_SpectatorCamera::OnUpdate() {
    RecheckTarget();
    if (const platform::Transform* target = Following())
        Follow(*target);
    else
        Fly(GetRuntime().DeltaTime());
    // Cleared in both modes, so a frame's input is not applied twice and none gathers while
    // following.
    LookInput = glm::vec2(0.0f);
    MoveInput = glm::vec2(0.0f);
}

void kx_SpectatorCamera::Fly(float dt) {
    const platform::Input& input = platform::Input::Of(GetRuntime());
    rotationX += LookInput.x * cameraSensitivity * dt;
    // The pitch stops at straight up and straight down, so the view cannot tip over backwards.
    rotationY = std::clamp(rotationY + LookInput.y * cameraSensitivity * dt, -90.0f, 90.0f);
    platform::Transform& self = GetTransform();
    self.SetLocalRotation(platform::AngleAxis(rotationX, platform::kUp) *
                          platform::AngleAxis(rotationY, glm::vec3(-1.0f, 0.0f, 0.0f)));
    // Shift wins over Ctrl when both are held. With the default values the speed is 30 or 2.5
    // instead of 10; climbing is not affected.
    float speed = normalMoveSpeed;
    if (input.GetKey(SDLK_LSHIFT) || input.GetKey(SDLK_RSHIFT))
        speed *= fastMoveFactor;
    else if (input.GetKey(SDLK_LCTRL) || input.GetKey(SDLK_RCTRL))
        speed *= slowMoveFactor;
    glm::vec3 position = self.Position();
    position += self.Forward() * speed * MoveInput.y * dt + self.Right() * speed * MoveInput.x * dt;
    if (input.GetKey(SDLK_q)) position += self.Up() * climbSpeed * dt;
    if (input.GetKey(SDLK_e)) position -= self.Up() * climbSpeed * dt;
    self.SetPosition(position);
}

void kx_SpectatorCamera::Follow(const platform::Transform& target) {
    platform::Transform& self = GetTransform();
    const glm::vec3 focus = target.Position() + glm::vec3(0.0f, 1.0f, 0.0f);
    // With the defaults, a character at the origin whose Forward is (0, 0, 1) puts the camera at
    // (0, 1.8, -4), looking at the point one unit above the character.
    self.SetPosition(target.Position() - target.Forward() * FollowDistance +
                     glm::vec3(0.0f, FollowHeight, 0.0f));
    const glm::vec3 look = focus - self.Position();
    // A zero-length direction cannot be normalized, so the old rotation is kept when the camera
    // sits on the focus point.
    if (glm::length(look) > 1e-4f) self.SetForward(glm::normalize(look));
}

void kx_SpectatorCamera::ReadFields(platform::FieldReader& fields) {
    fields.Read("cameraSensitivity", cameraSensitivity);
    fields.Read("climbSpeed", climbSpeed);
    fields.Read("normalMoveSpeed", normalMoveSpeed);
    fields.Read("slowMoveFactor", slowMoveFactor);
    fields.Read("fastMoveFactor", fastMoveFactor);
    fields.Read("FollowDistance", FollowDistance);
    fields.Read("FollowHeight", FollowHeight);
}

}  // namespace skirmish

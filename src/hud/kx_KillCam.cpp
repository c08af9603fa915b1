/*
 * Moves the death camera and reports what its panel should show. SetTarget picks the object to
 * look at and decides whether the camera may orbit it; Start then detaches the camera and sets up
 * the pull-back. After that OnUpdate runs each frame, advancing PullBack while it lasts and Orbit
 * while canManipulate holds and a target exists. All of them share the target handle, which is
 * tested before use because the object behind it may be gone.
 */
#include "hud/kx_KillCam.h"

#include "hud/CameraTargets.h"
#include "match/MatchRoom.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_PlayerDamageManager.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace skirmish {

namespace {
// Leaves the rotation alone when the point practically coincides with the camera, as at the start
// of the pull-back, since normalizing a zero vector gives no usable direction.
void LookAt(platform::Transform& self, const glm::vec3& point) {
    const glm::vec3 look = point - self.Position();
    if (glm::length(look) > 1e-4f) self.SetForward(glm::normalize(look));
}

// Takes off at most one full turn before clamping: with limits -20 and 80, 370 becomes 10 and -365
// becomes -5, while 100 is cut to 80. min must not exceed max, as std::clamp requires.
float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}
}  // namespace

void kx_KillCam::SetTarget(platform::ActorNumber view, DamageCause cause, const std::string& killer,
                           platform::Transform* secureTarget, std::string weapon) {
    m_killerName = killer;
    m_weapon = std::move(weapon);
    // Set before any early return, so the camera has this object to fall back on when no killer is
    // found or following is switched off.
    if (secureTarget) target = secureTarget->Object();
    const kx_GameData* data = kx_GameData::Instance();
    if (data && !data->KillCamFollowEnemys) return;
    platform::Transform* found = nullptr;
    const platform::NetPlayer* sender = MatchRoom::Client().Player(view);
    // A bot has no network player, so it is looked up by its object's name; a player is resolved
    // from the actor number through the game manager.
    if (cause == DamageCause::Bot) {
        if (platform::SceneObject* bot = GetScene().Find(killer)) found = &bot->GetTransform();
    } else if (kx_GameManager* manager = kx_GameManager::Instance(); manager && sender) {
        found = manager->FindActor(*sender);
    }
    const bool suicide = sender && sender->NickName == LocalName();
    if (found && (cause == DamageCause::Bot || !suicide)) {
        target = found->Object();
        canManipulate = true;
    }
}

void kx_KillCam::ChangeTarget(bool next) {
    const std::vector<platform::Transform*> actors =
        LiveActors(Manager ? Manager : kx_GameManager::Instance());
    if (actors.empty()) return;
    // The list is built anew on each call and may have shrunk, so the old index is first pulled
    // back into range: index 4 with three actors left counts as 2 before the step.
    CurrentTarget = WrapIndex(std::min(CurrentTarget, static_cast<int>(actors.size()) - 1), next ? 1 : -1,
                              static_cast<int>(actors.size()));
    target = actors[static_cast<std::size_t>(CurrentTarget)]->Object();
}

void kx_KillCam::SpectPlayer(platform::Transform& player) {
    target = player.Object();
}

KillCamPanel kx_KillCam::Panel() const {
    KillCamPanel panel{m_killerName, m_weapon, 0.0f, canManipulate && target};
    if (!panel.WatchingKiller) return panel;
    // A target without a damage manager leaves the health at 0, and a negative value is raised to
    // 0.
    if (const auto* health = target->GetComponentInChildren<kx_PlayerDamageManager>())
        panel.KillerHealth = std::max(0.0f, health->health);
    return panel;
}

void kx_KillCam::Start() {
    Manager = kx_GameManager::Instance();
    platform::Transform& self = GetTransform();
    // The pose is read before detaching and written back afterwards, so leaving the parent cannot
    // shift the camera.
    const glm::vec3 position = self.Position();
    const glm::quat rotation = self.Rotation();
    self.SetParent(nullptr);
    self.SetPositionAndRotation(position, rotation);
    const platform::Transform* t = Target();
    if (!t) return;
    LookAt(self, t->Position());
    m_pullFrom = t->Position();
    // Three units behind the target along the view direction: with no rotation, a target at (0, 1,
    // 0) gives an end point of (0, 1, -3).
    m_pullTo = m_pullFrom + self.Rotation() * glm::vec3(0.0f, 0.0f, -3.0f);
    self.SetPosition(m_pullFrom);
    m_pullTime = 0.0f;
    m_pullingBack = true;
    // The orbit starts from where the pull-back looks.
    const glm::vec3 euler = platform::QuatToEuler(self.Rotation());
    x = euler.y;
    // Pitch above 180 is a negative angle in disguise: 350 becomes -10. Without this, looking
    // slightly up would be clamped to the upper limit of 80.
    y = ClampAngle(euler.x > 180.0f ? euler.x - 360.0f : euler.x, yMinLimit, yMaxLimit);
}

void kx_KillCam::OnUpdate() {
    if (m_pullingBack) PullBack();
    if (Target() && canManipulate) Orbit();
    // Input counts for one frame only; left in place, the last swipe would keep turning the
    // camera.
    LookInput = glm::vec2(0.0f);
    ScrollInput = 0.0f;
}

void kx_KillCam::PullBack() {
    // Serves as both elapsed seconds and blend factor, which is why the move lasts one second; the
    // cap keeps it from overshooting on a long frame.
    m_pullTime = std::min(1.0f, m_pullTime + GetRuntime().DeltaTime());
    platform::Transform& self = GetTransform();
    self.SetPosition(glm::mix(m_pullFrom, m_pullTo, m_pullTime));
    if (const platform::Transform* t = Target()) LookAt(self, t->Position());
    if (m_pullTime >= 1.0f) m_pullingBack = false;
}

// Needs a live target, which OnUpdate checks. Yaw scales with distance and pitch does not: at the
// default speed and a distance of 10, an input of 1 turns 24 degrees sideways but 2.4 up or down.
// A scroll of 1 moves the camera 5 units closer, and it circles a point one unit above the
// target's position.
void kx_KillCam::Orbit() {
    x += LookInput.x * xSpeed * distance * 0.02f;
    y -= LookInput.y * ySpeed * 0.02f;
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const glm::quat rotation = platform::EulerToQuat({y, x, 0.0f});
    distance = std::clamp(distance - 5.0f * ScrollInput, distanceMin, distanceMax);
    const glm::vec3 position =
        rotation * glm::vec3(0.0f, 0.0f, -distance) + Target()->Position() + glm::vec3(0.0f, 1.0f, 0.0f);
    GetTransform().SetPositionAndRotation(position, rotation);
}

void kx_KillCam::ReadFields(platform::FieldReader& fields) {
    fields.Read("distance", distance);
    fields.Read("distanceMax", distanceMax);
    fields.Read("distanceMin", distanceMin);
    fields.Read("xSpeed", xSpeed);
    fields.Read("ySpeed", ySpeed);
    fields.Read("yMinLimit", yMinLimit);
    fields.Read("yMaxLimit", yMaxLimit);
}

}  // namespace skirmish

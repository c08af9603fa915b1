/*
 * Decides frame by frame whether the held gun should fire by itself. Fire casts a ray from the
 * player's camera, as far as the current weapon type allows, and grows waitTime while an enemy is
 * under it; a full wait answers true. Events supply the rest: spawning renews the camera, a weapon
 * change replaces ActualGun, and death empties the bar.
 */
#include "weapons/kx_AutoWeaponFire.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace skirmish {
namespace {

const platform::SceneInstance<kx_AutoWeaponFire> g_autoFire;

// The player's own capsule is not a target, whatever stands behind it.
constexpr std::uint32_t kTargetLayers =
    platform::kDefaultRaycastLayers & ~platform::LayerBit(platform::layers::Player);

}  // namespace

kx_AutoWeaponFire* kx_AutoWeaponFire::Active() {
    kx_AutoWeaponFire* found = g_autoFire.Get();
    return found && found->IsActiveAndEnabled() ? found : nullptr;
}

void kx_AutoWeaponFire::ReadFields(platform::FieldReader& fields) {
    fields.Read("WaitToFireTime", WaitToFireTime);
    fields.Read("ViewRange", ViewRange);
    fields.Read("SniperRangeMultiplier", SniperRangeMultiplier);
    fields.Read("BarUI", BarUI);
    fields.Read("BarImage", BarImage);
}

void kx_AutoWeaponFire::Awake() {
    ShowBar(false, 0.0f);
    const kx_GameData* data = kx_GameData::Instance();
    // Disabling the component makes Active return none, so callers need no check of the game data.
    if (!data || !data->AutoWeaponFire) SetEnabled(false);
}

void kx_AutoWeaponFire::OnEnable() {
    GameManager = kx_GameManager::Instance();
    // The player may have spawned before this was enabled, so the camera is looked for now as well
    // as on each spawn.
    TakeCamera();
    m_spawn = {kx_EventHandler::OnLocalPlayerSpawn(), [this] { TakeCamera(); }};
    m_death = {kx_EventHandler::OnLocalPlayerDeath(), [this] { Clear(); }};
    m_changeWeapon = {kx_EventHandler::OnChangeWeapon(), [this](int id) {
                          const kx_GunInfo* entry = kx_GameData::FindWeapon(id);
                          // An unknown id empties the gun, and Range then falls back to plain
                          // ViewRange.
                          ActualGun = entry ? std::optional(*entry) : std::nullopt;
                      }};
}

// The callbacks capture this, so their subscriptions are dropped while the component is off.
void kx_AutoWeaponFire::OnDisable() {
    m_spawn = {};
    m_death = {};
    m_changeWeapon = {};
    ShowBar(false, 0.0f);
}

void kx_AutoWeaponFire::TakeCamera() {
    const kx_GameManager* manager = GameManager.Get();
    const platform::SceneObject* player = manager ? manager->OurPlayer.Get() : nullptr;
    if (player) PlayerCamera = player->GetComponentInChildren<platform::Camera>();
}

float kx_AutoWeaponFire::Now() const {
    return static_cast<float>(GetRuntime().Time());
}

// No value means the weapon is never fired automatically, as with grenades. With the default
// fields a sniper rifle reaches 50 * 3 = 150 and a knife 3.
std::optional<float> kx_AutoWeaponFire::Range() const {
    if (!ActualGun) return ViewRange;
    switch (ActualGun->Type) {
        case GunType::Knife:
            return kKnifeRange;
        case GunType::Grenade:
            return std::nullopt;
        case GunType::Sniper:
            return ViewRange * SniperRangeMultiplier;
        default:
            return ViewRange;
    }
}

bool kx_AutoWeaponFire::IsEnemy(const platform::RaycastHit& hit) {
    if (!hit.Object().CompareTag("BodyPart") && !hit.Object().CompareTag("AI")) return false;
    if (GetGameMode() == GameMode::FFA) return true;
    const platform::NetworkView* view = GetTovoView(hit.Object().GetTransform().Root().Object());
    if (!view || !view->Owner() || view->IsRoomObject()) return true;
    const auto theirs = GetTeam(view->Owner());
    // Only a known team equal to ours makes the target a friend; an owner without a team counts as
    // an enemy.
    return !theirs || *theirs != myTeam();
}

bool kx_AutoWeaponFire::Fire() {
    const platform::Camera* camera = PlayerCamera.Get();
    if (!camera) return false;
    const auto range = Range();
    if (!range) return false;
    const platform::Transform& eye = camera->GetTransform();
    const auto hit =
        platform::PhysicsWorld::Current().Raycast(eye.Position(), eye.Forward(), *range, kTargetLayers);
    const bool target = hit && (hit->Object().CompareTag("BodyPart") || hit->Object().CompareTag("AI"));
    if (!target) {
        ResetParamt();
        return false;
    }
    // A team-mate under the crosshair neither fills the bar nor resets it.
    if (!IsEnemy(*hit)) return false;
    HitSome = true;
    if (waitTime >= WaitToFireTime) {
        ShowBar(false, 1.0f);
        LastOverTime = Now();
        return true;
    }
    // With a wait of 1 second and frames of 0.25, four calls fill the bar and return false; the
    // fifth finds it full and fires.
    waitTime = std::clamp(waitTime + GetRuntime().DeltaTime(), 0.0f, WaitToFireTime);
    ShowBar(true, WaitToFireTime > 0.0f ? waitTime / WaitToFireTime : 1.0f);
    return false;
}

void kx_AutoWeaponFire::ResetParamt() {
    // LastOverTime moves only on firing frames. After a last shot at 10.0, looking away at 10.2
    // keeps the full wait, while at 10.25 it is cleared and the bar must fill again.
    if (HitSome && Now() - LastOverTime > kLookAwayGrace) Clear();
}

void kx_AutoWeaponFire::Clear() {
    HitSome = false;
    waitTime = 0.0f;
    ShowBar(false, 0.0f);
}

void kx_AutoWeaponFire::ShowBar(bool visible, float fill) {
    if (platform::SceneObject* bar = BarUI.Get()) bar->SetActive(visible);
    if (platform::Image* image = BarImage.Get()) image->SetFillAmount(fill);
}

}  // namespace skirmish

/*
 * Fades a sniper scope's picture on the HUD in and out with the gun's aiming, hides the weapon
 * parts meanwhile and shows the distance to what the camera looks at. Awake collects the HUD
 * elements; Update moves m_alpha a step per frame and applies it; OnDisable undoes everything at
 * once.
 */
#include "weapons/kx_SniperScope.h"

#include "hud/kx_UIReferences.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "weapons/kx_Gun.h"

#include <fmt/format.h>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {

void kx_SniperScope::ReadFields(platform::FieldReader& fields) {
    fields.Read("Scope", Scope);
    fields.Read("OnScopeDisable", OnScopeDisable);
    fields.Read("ShowDistance", ShowDistance);
    fields.Read("FadeSpeed", FadeSpeed);
}

// Rounds to whole metres with at least two digits: 7.4 gives 07 and 123.6 gives 124. A negative
// distance counts as 0.
std::string kx_SniperScope::DistanceLabel(float distance) {
    const int whole = static_cast<int>(std::lround(std::max(0.0f, distance)));
    return fmt::format("{:02d}<size=10>m</size>", whole);
}

void kx_SniperScope::Awake() {
    m_gun = Object().GetComponent<kx_Gun>();
    const kx_UIReferences* hud = kx_UIReferences::Instance();
    // ScopeImage then stays empty, and Update returns early from then on.
    if (!hud || !hud->ScopeImage) return;
    ScopeImage = hud->ScopeImage;
    platform::Image& image = *ScopeImage;
    if (!Scope.empty()) image.sprite = Scope;
    Alpha = image.Object().GetComponent<platform::OpacityGroup>();
    DistanceText = image.Object().GetComponentInChildren<platform::Text>(true);
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(0.0f);
}

// Update no longer runs for a disabled scope, so the picture and the hidden parts must be reset
// here. Clearing m_alpha as well makes the next fade start from nothing.
void kx_SniperScope::OnDisable() {
    m_alpha = 0.0f;
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(0.0f);
    ShowWeapon(true);
}

void kx_SniperScope::Update() {
    kx_Gun* gun = m_gun.Get();
    if (!gun || Scope.empty() || !ScopeImage) return;
    // The share of the remaining way covered this frame. With FadeSpeed 5 and 0.02 s it is 0.1, so
    // a full picture fades to 0.9, then 0.81, and falls below 0.1 after 22 frames.
    const float step = std::clamp(GetRuntime().DeltaTime() * FadeSpeed, 0.0f, 1.0f);
    // Reloading closes the scope even while the player keeps aiming.
    if (gun->isAimed && !gun->isReloading) {
        if (ShowDistance) GetDistance();
        m_alpha = glm::mix(m_alpha, 1.0f, step);
        // The parts vanish on the first aimed frame, but return only once the picture is almost
        // gone.
        ShowWeapon(false);
        returnedAim = false;
    } else {
        m_alpha = glm::mix(m_alpha, 0.0f, step);
        if (m_alpha < 0.1f) {
            // The weapon comes back at the aim position and the aim motion carries it to the hip.
            if (!returnedAim) {
                // Done once per aim, since only aiming clears the flag; repeated each frame it
                // would keep putting the weapon back at the aim position.
                gun->SetToAim();
                returnedAim = true;
            }
            ShowWeapon(true);
        }
    }
    // Also runs during the fade-out, where it shows the last distance measured while aiming.
    if (ShowDistance) {
        if (platform::Text* text = DistanceText.Get()) text->SetText(DistanceLabel(m_dist));
    }
    if (platform::OpacityGroup* alpha = Alpha.Get()) alpha->SetAlpha(m_alpha);
}

// Prefers the camera being rendered and falls back to the gun's own. With neither, the old
// distance stays; a ray that hits nothing within kRange sets it to 0.
void kx_SniperScope::GetDistance() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    const platform::Camera* camera = manager ? manager->CameraRendered() : nullptr;
    if (!camera && m_gun) camera = m_gun->PlayerCamera();
    if (!camera) return;
    const platform::Transform& view = camera->GetTransform();
    auto hit = platform::PhysicsWorld::Current().Raycast(view.Position(), view.Forward(), kRange);
    if (hit) {
        m_point = hit->point;
        m_dist = hit->distance;
    } else {
        m_dist = 0.0f;
    }
}

void kx_SniperScope::ShowWeapon(bool visible) {
    for (const auto& part : OnScopeDisable) {
        // Called every frame, so it only touches parts whose state differs and skips those that no
        // longer exist.
        if (platform::SceneObject* object = part.Get(); object && object->ActiveSelf() != visible) {
            object->SetActive(visible);
        }
    }
}

}  // namespace skirmish

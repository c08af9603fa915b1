/*
 * Casts a short ray along the camera's view every few frames while at least one id is registered,
 * and moves the focus between gun pick-ups. SetActiver switches the frame counter in OnUpdate on
 * and off, and the counter calls Check. Check and Unfocus share the gunPickup handle, so the
 * previously focused pick-up is released before another takes its place.
 */
#include "weapons/kx_CameraRay.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "weapons/kx_GunPickUp.h"

#include <algorithm>

namespace skirmish {

kx_CameraRay::kx_CameraRay()
    : DetectLayers(platform::kDefaultRaycastLayers & ~platform::LayerBit(platform::layers::Player) &
                   ~platform::LayerBit(platform::layers::Trigger)) {}

void kx_CameraRay::ReadFields(platform::FieldReader& fields) {
    fields.Read("CheckFrameRate", CheckFrameRate);
    fields.Read("DistanceCheck", DistanceCheck);
    std::vector<std::string> layers;
    fields.Read("DetectLayers", layers);
    // An absent or empty list keeps the mask from the constructor. A given list replaces that mask
    // entirely, and names that match no layer are skipped.
    if (layers.empty()) return;
    DetectLayers = 0;
    for (const std::string& name : layers) {
        if (auto layer = platform::LayerFromName(name)) DetectLayers |= platform::LayerBit(*layer);
    }
}

void kx_CameraRay::SetActiver(bool add, int id) {
    const auto found = std::find(activers.begin(), activers.end(), id);
    if (add) {
        // The same id may be added again, for example by a repeated entry, yet one removal must be
        // enough to drop it.
        if (found == activers.end()) activers.push_back(id);
        Checking = true;
        return;
    }
    if (found != activers.end()) activers.erase(found);
    // Other ids still need the ray, so the focus stays until the last one leaves.
    if (!activers.empty()) return;
    Checking = false;
    Unfocus();
}

void kx_CameraRay::OnUpdate() {
    if (!Checking) return;
    // With CheckFrameRate 5 the counter runs 1 to 4 without a cast and the fifth frame casts. Zero
    // or a negative setting is raised to 1, a cast every frame.
    if (++currentFrame < std::max(CheckFrameRate, 1)) return;
    currentFrame = 0;
    Check();
}

void kx_CameraRay::Check() {
    const platform::Transform& eye = GetTransform();
    const auto hit = platform::PhysicsWorld::Current().Raycast(eye.Position(), eye.Forward(), DistanceCheck,
                                                               DetectLayers, platform::QueryTriggers::Ignore);
    kx_GunPickUp* seen = hit ? hit->Object().GetComponentInParent<kx_GunPickUp>() : nullptr;
    if (!seen) {
        Unfocus();
        return;
    }
    // The handle may have gone empty since the last cast, so it is resolved before the old focus
    // is released.
    if (kx_GunPickUp* focused = gunPickup.Get(); focused && focused != seen) focused->FocusThis(false);
    gunPickup = *seen;
    seen->FocusThis(true);
}

void kx_CameraRay::Unfocus() {
    if (kx_GunPickUp* focused = gunPickup.Get()) focused->FocusThis(false);
    gunPickup = {};
}

}  // namespace skirmish

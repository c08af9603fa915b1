/*
 * Builds the visible weapon, either under a camera of its own below the player's eye or under a
 * character's hand. Both routes turn the weapon name into a template name and instantiate it
 * beneath the given parent; a failed build is logged and gives an empty handle. The first-person
 * route then names the model, poses it, adds box-shaped arms and sets the layer on the whole tree,
 * in that order. No state is kept here: the camera and the held model are found again by object
 * name.
 */
#include "view/WeaponModels.h"

#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <glm/geometric.hpp>

#include <cctype>

namespace skirmish {

using namespace platform;

namespace {

constexpr const char* kWeaponCameraName = "WeaponCamera";
constexpr const char* kHeldWeaponName = "HeldWeapon";
const glm::vec4 kSkin{0.80f, 0.62f, 0.48f, 1.0f};

Handle<SceneObject> Build(Runtime& runtime, std::string_view weaponName, Transform& parent) {
    const std::string name = WeaponModelTemplate(weaponName);
    auto made = runtime.Content().Instantiate(name, &parent);
    if (!made) {
        LogWarning("No model for weapon {}: {}", weaponName, made.Error().ToString());
        return {};
    }
    return made.Value();
}

// Found by name under the eye, so repeated calls reuse one camera, yet the settings below are
// written on each call and a changed field of view takes effect.
Camera& WeaponCameraOf(Camera& eye, const FirstPersonWeaponOptions& options) {
    Transform& eyeTransform = eye.GetTransform();
    SceneObject* existing = nullptr;
    if (Transform* found = eyeTransform.Find(kWeaponCameraName)) existing = &found->Object();
    SceneObject& object =
        existing ? *existing : eye.GetScene().CreateObject(kWeaponCameraName, &eyeTransform);
    auto* camera = object.GetComponent<Camera>();
    if (!camera) camera = &object.AddComponent<Camera>();
    camera->fieldOfView = options.fieldOfView;
    camera->nearClipPlane = options.nearClipPlane;
    camera->farClipPlane = 5.0f;
    camera->depth = eye.depth + 1.0f;
    // Clearing depth alone keeps the world's colours but forgets its distances, so a wall nearer
    // than the gun cannot hide it.
    camera->clearFlags = CameraClear::Depth;
    camera->cullingMask = LayerBit(layers::Weapon);
    eye.cullingMask &= ~LayerBit(layers::Weapon);
    return *camera;
}

// A limb is a box centred midway between two points, its z side as long as the gap and turned
// along it. Hand.R runs from (0, -0.02, -0.03) to (0, -0.03, 0.04): centre (0, -0.025, 0.005),
// length about 0.071. The two ends must differ, or there is no direction to turn to.
void AddLimb(Scene& scene, Transform& parent, const char* name, const glm::vec3& from, const glm::vec3& to,
             float thickness, const glm::vec4& color, int team) {
    auto& object = scene.CreateObject(name, &parent);
    object.GetTransform().SetLocalPosition((from + to) * 0.5f);
    const glm::vec3 along = to - from;
    object.GetTransform().SetLocalRotation(LookRotation(along));
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.size = {thickness, thickness, glm::length(along)};
    renderer.color = color;
    renderer.team = team;
}

// Hands and forearms reaching in from below the view: the right hand at the grip (the
// model's origin), the left at the model's "LeftHand" mark.
void AddHands(Scene& scene, Transform& weapon, int team) {
    const Transform* support = weapon.Find("LeftHand");
    const glm::vec3 left = support ? support->LocalPosition() : glm::vec3(-0.03f, 0.0f, 0.05f);
    // The left elbow follows the support hand in z only: with the fallback z of 0.05 it sits at
    // -0.17.
    const glm::vec3 rightElbow(0.09f, -0.16f, -0.26f), leftElbow(-0.16f, -0.16f, left.z - 0.22f);
    AddLimb(scene, weapon, "Hand.R", {0.0f, -0.02f, -0.03f}, {0.0f, -0.03f, 0.04f}, 0.055f, kSkin, 0);
    AddLimb(scene, weapon, "Sleeve.R", rightElbow, {0.0f, -0.035f, -0.03f}, 0.07f, glm::vec4(1.0f), team);
    AddLimb(scene, weapon, "Hand.L", left + glm::vec3(-0.02f, -0.03f, -0.03f),
            left + glm::vec3(0.0f, -0.025f, 0.03f), 0.05f, kSkin, 0);
    AddLimb(scene, weapon, "Sleeve.L", leftElbow, left + glm::vec3(-0.02f, -0.035f, -0.03f), 0.065f,
            glm::vec4(1.0f), team);
}

}  // namespace

std::string WeaponModelTemplate(std::string_view weaponName) {
    std::string name = "Weapon_";
    // The cast matters because isalnum is undefined for a negative char.
    for (const char c : weaponName) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

Handle<SceneObject> AttachFirstPersonWeapon(Camera& eye, std::string_view weaponName,
                                            const FirstPersonWeaponOptions& options) {
    Camera& weaponCamera = WeaponCameraOf(eye, options);
    Transform& holder = weaponCamera.GetTransform();
    // One weapon in hand at a time.
    if (Transform* held = holder.Find(kHeldWeaponName)) eye.GetScene().DestroyImmediate(held->Object());
    // The previous model is already destroyed here, so a missing template leaves the holder empty.
    Handle<SceneObject> model = Build(eye.GetRuntime(), weaponName, holder);
    SceneObject* live = model.Get();
    if (!live) return model;
    live->SetName(kHeldWeaponName);
    // Hip fire: low and to the right, turned a little inwards; aimed: centred under the eye.
    Transform& transform = live->GetTransform();
    transform.SetLocalPosition(options.aiming ? glm::vec3(0.0f, -0.085f, 0.2f)
                                              : glm::vec3(0.16f, -0.2f, 0.5f));
    transform.SetLocalEulerAngles(options.aiming ? glm::vec3(0.0f) : glm::vec3(1.5f, -3.0f, 0.0f));
    // Hands go on before the layer is set, so the recursive call reaches them too; the weapon
    // camera draws that layer alone.
    AddHands(eye.GetScene(), transform, options.team);
    live->SetLayerRecursively(layers::Weapon);
    return model;
}

void AddFirstPersonHands(Transform& weapon, int team) {
    // Hand.R stands for the full set, since AddHands makes all four limbs together.
    if (weapon.Find("Hand.R")) return;
    AddHands(weapon.Object().GetScene(), weapon, team);
}

Handle<SceneObject> AttachThirdPersonWeapon(Transform& hand, std::string_view weaponName) {
    Handle<SceneObject> model = Build(hand.Object().GetRuntime(), weaponName, hand);
    // Taking the hand's layer lets a camera's culling mask treat hand and weapon alike.
    if (SceneObject* live = model.Get()) live->SetLayerRecursively(hand.Object().Layer());
    return model;
}

}  // namespace skirmish

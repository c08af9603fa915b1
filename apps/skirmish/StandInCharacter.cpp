/*
 * Builds a posed soldier out of boxes, spheres and capsules on a hierarchy of named bones. It
 * works from the hips up to the head, then does the legs, the right arm, the weapon and last the
 * left arm, because the left hand is placed by a point on the weapon. Joint positions are given in
 * hip or chest space and turned into each parent bone's space on the way down. The pose is fixed
 * at build time; nothing here animates it later.
 */
#include "StandInCharacter.h"

#include "platform/core/Layers.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "view/WeaponModels.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace skirmish::app {

using namespace platform;

namespace {

const glm::vec4 kSkin{0.78f, 0.60f, 0.46f, 1.0f};
const glm::vec4 kTrousers{0.22f, 0.24f, 0.20f, 1.0f};
const glm::vec4 kBoots{0.08f, 0.08f, 0.08f, 1.0f};
const glm::vec4 kGear{0.16f, 0.17f, 0.15f, 1.0f};

// Position and rotation are relative to the parent; the default quaternion, with w first, is no
// rotation.
Transform& Bone(Scene& scene, Transform& parent, const char* name, const glm::vec3& at,
                const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
    auto& object = scene.CreateObject(name, &parent);
    object.GetTransform().SetLocalPosition(at);
    object.GetTransform().SetLocalRotation(rotation);
    return object.GetTransform();
}

// Team 0 is for parts in a fixed colour; parts that show the team pass its number and a white base
// colour.
void Shape(SceneObject& object, MeshShape shape, const glm::vec3& size, const glm::vec3& center,
           const glm::vec4& color, int team = 0) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.center = center;
    renderer.color = color;
    renderer.team = team;
}

// A limb bone from `from` towards `to` (both in the parent's space); its +Z runs down the limb.
Transform& Limb(Scene& scene, Transform& parent, const char* name, const glm::vec3& from, const glm::vec3& to,
                float thickness, const glm::vec4& color, int team = 0) {
    // The two points must differ, since their difference gives both the direction and the length.
    Transform& bone = Bone(scene, parent, name, from, LookRotation(to - from));
    const float length = glm::length(to - from);
    // The box is centred half a length along +Z so that it starts at the joint and ends at the
    // next one.
    Shape(bone.Object(), MeshShape::Box, {thickness, thickness, length}, {0, 0, length * 0.5f}, color, team);
    return bone;
}

// Upper and lower arm reaching from the shoulder to `hand` (chest space), bent at `elbow`;
// returns the lower arm, whose end is the wrist.
Transform& Arm(Scene& scene, Transform& chest, const char* side, const glm::vec3& shoulder,
               const glm::vec3& elbow, const glm::vec3& hand, int team) {
    const std::string upperName = std::string("UpperArm.") + side,
                      lowerName = std::string("LowerArm.") + side;
    Transform& upper = Limb(scene, chest, upperName.c_str(), shoulder, elbow, 0.12f, glm::vec4(1.0f), team);
    // The lower arm's pose in the upper arm's space.
    const glm::quat upperRotation = upper.LocalRotation();
    // The bones have no scale, so undoing the upper arm's rotation is enough to change spaces. The
    // elbow comes out at (0, 0, length of the upper arm), which is where the lower arm must start.
    const glm::vec3 elbowLocal = glm::inverse(upperRotation) * (elbow - shoulder);
    const glm::vec3 handLocal = glm::inverse(upperRotation) * (hand - shoulder);
    return Limb(scene, upper, lowerName.c_str(), elbowLocal, handLocal, 0.1f, glm::vec4(1.0f), team);
}

}  // namespace

SceneObject& BuildStandInCharacter(Scene& scene, const StandInPose& pose, int team,
                                   std::string_view weaponName) {
    auto& root = scene.CreateObject(team == 1 ? "Delta Soldier" : "Recon Soldier");
    root.SetLayer(layers::Remote);
    root.GetTransform().SetPosition(pose.position);
    root.GetTransform().SetEulerAngles({0.0f, pose.yaw, 0.0f});
    Transform& base = root.GetTransform();
    // Lowers the hips and raises the ankles in hip space by the same amount, so the feet stay put:
    // standing gives 0.95 - 0.9 and crouching 0.6 - 0.55, both 0.05 above the root.
    const float drop = pose.crouching ? 0.35f : 0.0f;

    Transform& hips = Bone(scene, base, "Hips", {0, 0.95f - drop, 0});
    Shape(hips.Object(), MeshShape::Box, {0.34f, 0.18f, 0.2f}, {0, 0, 0}, kTrousers);
    Transform& spine = Bone(scene, hips, "Spine", {0, 0.1f, 0});
    Shape(spine.Object(), MeshShape::Box, {0.32f, 0.16f, 0.19f}, {0, 0.06f, 0}, glm::vec4(1.0f), team);
    Transform& chest = Bone(scene, spine, "Chest", {0, 0.16f, 0});
    Shape(chest.Object(), MeshShape::Box, {0.42f, 0.3f, 0.24f}, {0, 0.12f, 0}, glm::vec4(1.0f), team);
    Shape(scene.CreateObject("Vest", &chest), MeshShape::Box, {0.38f, 0.24f, 0.28f}, {0, 0.1f, 0.01f}, kGear);
    Transform& neck = Bone(scene, chest, "Neck", {0, 0.28f, 0});
    Shape(neck.Object(), MeshShape::Capsule, {0.1f, 0.1f, 0.1f}, {0, 0.04f, 0}, kSkin);
    Transform& head = Bone(scene, neck, "Head", {0, 0.1f, 0});
    Shape(head.Object(), MeshShape::Sphere, glm::vec3(0.22f), {0, 0.06f, 0.01f}, kSkin);
    // The helmet in a darker team colour reads at a distance better than a face does.
    auto& helmet = scene.CreateObject("Helmet", &head);
    Shape(helmet, MeshShape::Sphere, {0.26f, 0.26f, 0.26f}, {0, 0.1f, -0.005f}, kGear);
    Shape(scene.CreateObject("Band", &head), MeshShape::Box, {0.255f, 0.04f, 0.255f}, {0, 0.075f, 0},
          glm::vec4(1.0f), team);

    // Legs: left a step forward, the stance of someone aiming.
    const float knee = pose.crouching ? 0.5f : 0.0f;
    for (const bool left : {true, false}) {
        const float x = left ? -0.1f : 0.1f, forward = left ? 0.12f : -0.08f;
        const char* side = left ? "L" : "R";
        const std::string upperName = std::string("UpperLeg.") + side,
                          lowerName = std::string("LowerLeg.") + side, footName = std::string("Foot.") + side;
        // Crouching lifts the knee by 0.15 and pushes it 0.2 forward in hip space, which folds the
        // leg while the ankle keeps its place over the ground.
        const glm::vec3 hip(x, -0.05f, 0), kneeAt(x, -0.48f + knee * 0.3f, forward + knee * 0.4f),
            ankle(x, -0.9f + drop, forward * 1.2f);
        Transform& upper = Limb(scene, hips, upperName.c_str(), hip, kneeAt, 0.15f, kTrousers);
        const glm::quat upperRotation = upper.LocalRotation();
        Transform& lower = Limb(scene, upper, lowerName.c_str(), glm::inverse(upperRotation) * (kneeAt - hip),
                                glm::inverse(upperRotation) * (ankle - hip), 0.13f, kTrousers);
        const glm::vec3 ankleLocal = glm::inverse(upperRotation) * (ankle - hip);
        auto& foot = scene.CreateObject(footName, &lower);
        // Takes the ankle from the upper leg's space into the lower leg's by removing that bone's
        // offset and rotation, which puts the foot at the end of the shin.
        foot.GetTransform().SetLocalPosition(glm::inverse(lower.LocalRotation()) *
                                             (ankleLocal - lower.LocalPosition()));
        // Set as a world rotation, so the sole stays level and points the way the body faces
        // whatever the slope of the shin. The root's yaw has to be set before this.
        foot.GetTransform().SetRotation(base.Rotation());
        Shape(foot, MeshShape::Box, {0.12f, 0.09f, 0.26f}, {0, 0.0f, 0.06f}, kBoots);
    }

    // Arms: the right hand at the grip in front of the right shoulder, the rifle's stock at it.
    const float pitch = glm::radians(pose.aimPitch);
    const glm::quat aim = glm::angleAxis(pitch, glm::vec3(1, 0, 0));
    const glm::vec3 shoulderR(0.23f, 0.22f, 0.0f), shoulderL(-0.23f, 0.22f, 0.0f);
    // Only the reach in front of the shoulder is turned by the aim, so the hand swings on an arc
    // about a fixed point. At pitch 0 the grip is at (0.1, 0.18, 0.3); a positive pitch lowers it.
    const glm::vec3 gripR = glm::vec3(0.1f, 0.2f, 0.0f) + aim * glm::vec3(0.0f, -0.02f, 0.3f);
    Transform& lowerR =
        Arm(scene, chest, "R", shoulderR, shoulderR + glm::vec3(0.08f, -0.22f, 0.1f), gripR, team);
    // Repeats the elbow passed to Arm just above; the two must change together or the hand leaves
    // the end of the forearm.
    const float forearm = glm::length(gripR - (shoulderR + glm::vec3(0.08f, -0.22f, 0.1f)));
    // The hand bone at the wrist, turned so the gun points where the soldier aims.
    const glm::quat chestToLower = glm::inverse(lowerR.Parent()->LocalRotation() * lowerR.LocalRotation());
    // The inverse cancels the upper and lower arm rotations, leaving the hand turned by the aim
    // alone in chest space, however the elbow bends.
    Transform& handR = Bone(scene, lowerR, "Hand.R", {0, 0, forearm}, chestToLower * aim);
    Shape(handR.Object(), MeshShape::Box, {0.07f, 0.09f, 0.1f}, {0, -0.02f, 0.0f}, kSkin);
    // Must come before the left arm, which searches under this hand for the weapon's support
    // point.
    AttachThirdPersonWeapon(handR, weaponName);

    // The left hand reaches the weapon's support point.
    glm::vec3 supportChest = gripR + aim * glm::vec3(0.0f, -0.01f, 0.2f);
    // The point is found in world space and brought into chest space, where Arm expects it. A
    // weapon without one keeps the default, 0.2 further along the aim from the grip.
    if (const Transform* support = handR.Find(WeaponModelTemplate(weaponName) + "/LeftHand"))
        supportChest = chest.InverseTransformPoint(support->Position());
    const glm::vec3 elbowL = shoulderL + glm::vec3(0.02f, -0.24f, 0.2f);
    Transform& lowerL = Arm(scene, chest, "L", shoulderL, elbowL, supportChest, team);
    // The length from elbow to support point is the lower arm's own length, so the hand sits at
    // its end.
    Transform& handL = Bone(scene, lowerL, "Hand.L", {0, 0, glm::length(supportChest - elbowL)});
    Shape(handL.Object(), MeshShape::Box, {0.07f, 0.08f, 0.1f}, {0, -0.02f, 0.0f}, kSkin);
    return root;
}

}  // namespace skirmish::app

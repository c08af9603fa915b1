// Every catalogue weapon has a model, and the first- and third-person mounts put it where the
// cameras draw it.
#include "match/GameComponents.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestRuntime.h"
#include "view/WeaponModels.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <map>

namespace skirmish::testing {
namespace {

using namespace platform;

// GoogleTest builds a new fixture for every test, so each one starts with its own runtime and
// scene, and nothing attached in one test is seen by the next.
struct WeaponModelsTest : ::testing::Test {
    TestRuntime rt{AllComponentRegistrars()};
};

// Walks the weapon list in the game data, instantiates the model that each name maps to, and
// checks its parts and named marks. The length of the longest model of each type is kept for the
// comparisons after the loop.
TEST_F(WeaponModelsTest, EveryCatalogueWeaponHasAModelWithItsMarks) {
    const auto data = rt->Content().LoadJson("GameData.json");
    ASSERT_TRUE(data.Ok()) << data.Error().ToString();
    const auto& weapons = (*data.Value())["AllWeapons"];
    // The exact count makes a change to the catalogue show up here, and keeps the loop from
    // passing on an empty list.
    ASSERT_EQ(weapons.size(), 13u);
    std::map<std::string, float> lengths;
    for (const auto& weapon : weapons) {
        const std::string name = weapon["Name"], type = weapon["Type"];
        const auto made = rt->Content().Instantiate(WeaponModelTemplate(name));
        ASSERT_TRUE(made.Ok()) << name << ": " << made.Error().ToString();
        const SceneObject& model = *made.Value().Get();
        const auto parts = model.GetComponentsInChildren<MeshRenderer>();
        EXPECT_GE(parts.size(), 4u) << name << " is recognisable only with a few parts";
        // Both ends start at zero, so the grip is always part of the span: parts at z 0.2 and 0.6
        // give a length of 0.6, not 0.4. The span is taken between part positions and ignores the
        // size of their meshes.
        float front = 0.0f, back = 0.0f;
        for (const MeshRenderer* part : parts) {
            const glm::vec3 at = part->GetTransform().LocalPosition();
            EXPECT_LT(glm::length(at), 1.2f)
                << name << ": " << part->Object().Name() << " sits far from the grip";
            front = std::max(front, at.z);
            back = std::min(back, at.z);
        }
        // A type seen for the first time starts at 0 in the map, so the first model sets the value
        // and later ones can only raise it.
        lengths[type] = std::max(lengths[type], front - back);
        EXPECT_TRUE(model.GetTransform().Find("LeftHand")) << name;
        const bool fires = type != "Knife" && type != "Grenade";
        // The Molotov needs a muzzle whatever its type, while the shell port below follows the
        // type alone. The comparison works both ways: a knife that gained a muzzle would fail as
        // surely as a rifle that lost one.
        EXPECT_EQ(model.GetTransform().Find("Muzzle") != nullptr, fires || name == "Molotov") << name;
        EXPECT_EQ(model.GetTransform().Find("ShellPort") != nullptr, fires) << name;
    }
    // Reading a type that the data lacks gives 0, so this line also fails if no sniper rifle was
    // measured.
    EXPECT_GT(lengths["Sniper"], lengths["Machinegun"]) << "a sniper rifle is the longest";
    EXPECT_GT(lengths["Machinegun"], lengths["Pistol"] * 2.0f);
    // These two names show the mapping: spaces and hyphens are dropped and "Weapon_" goes in
    // front.
    EXPECT_EQ(WeaponModelTemplate("Desert Eagle"), "Weapon_DesertEagle");
    EXPECT_EQ(WeaponModelTemplate("SPAS-12"), "Weapon_SPAS12");
}

// Attaches a weapon to an eye camera, checks the second camera this creates below the eye, then
// swaps weapons to see that the camera is kept and only the model changes.
TEST_F(WeaponModelsTest, TheFirstPersonWeaponIsDrawnOnlyByItsOwnCamera) {
    auto& eyeObject = rt->GetScene().CreateObject("Eye");
    auto& eye = eyeObject.AddComponent<Camera>();
    // The first three values come back in the checks below as the weapon camera's field of view,
    // its near plane and the team on the sleeves.
    Handle<SceneObject> rifle = AttachFirstPersonWeapon(eye, "M4A1", {50.0f, 0.02f, 2, false});
    ASSERT_TRUE(rifle.Get());
    const Transform* weaponCameraObject = eyeObject.GetTransform().Find("WeaponCamera");
    ASSERT_TRUE(weaponCameraObject);
    const auto* weaponCamera = weaponCameraObject->Object().GetComponent<Camera>();
    ASSERT_TRUE(weaponCamera);
    EXPECT_GT(weaponCamera->depth, eye.depth) << "drawn after the world";
    EXPECT_EQ(weaponCamera->clearFlags, CameraClear::Depth) << "over the world, never inside a wall";
    EXPECT_EQ(weaponCamera->fieldOfView, 50.0f);
    EXPECT_EQ(weaponCamera->nearClipPlane, 0.02f);
    // The two masks have to complement each other. If the eye still saw the weapon layer, the
    // weapon would be drawn a second time along with the world.
    EXPECT_EQ(weaponCamera->cullingMask, LayerBit(layers::Weapon));
    EXPECT_FALSE(eye.Sees(layers::Weapon));
    int sleeves = 0;
    for (const MeshRenderer* part : rifle.Get()->GetComponentsInChildren<MeshRenderer>()) {
        // Every part needs the layer, not just the root: the weapon camera's mask holds this one
        // layer, so a part on another would be missing from the hands.
        EXPECT_EQ(part->Object().Layer(), layers::Weapon) << part->Object().Name();
        if (part->team == 2) ++sleeves;
    }
    EXPECT_EQ(sleeves, 2) << "both sleeves in the team's colour";

    // Switching weapons replaces the one in hand; a name without a model leaves the hands empty.
    Handle<SceneObject> pistol = AttachFirstPersonWeapon(eye, "Glock");
    ASSERT_TRUE(pistol.Get());
    // No frame runs between the two calls, so the old model has to be gone as soon as the new one
    // is attached.
    EXPECT_FALSE(rifle.Get());
    EXPECT_EQ(weaponCameraObject->ChildCount(), 1u);
    // An unknown name returns an empty handle but still takes the old weapon away.
    EXPECT_FALSE(AttachFirstPersonWeapon(eye, "Railgun").Get());
    EXPECT_FALSE(pistol.Get());
    EXPECT_EQ(eyeObject.GetTransform().ChildCount(), 1u) << "still one weapon camera";
}

TEST_F(WeaponModelsTest, AThirdPersonWeaponSitsInTheHandOnItsLayer) {
    auto& body = rt->GetScene().CreateObject("Soldier");
    body.SetLayer(layers::Remote);
    auto& hand = rt->GetScene().CreateObject("Hand.R", &body.GetTransform());
    hand.SetLayer(layers::Remote);
    // The hand is moved off the origin so that a weapon left at the world's origin, or attached
    // with an offset, fails the position check.
    hand.GetTransform().SetPosition({1, 1.2f, 0});
    Handle<SceneObject> gun = AttachThirdPersonWeapon(hand.GetTransform(), "AK-47");
    ASSERT_TRUE(gun.Get());
    EXPECT_EQ(gun.Get()->GetTransform().Parent(), &hand.GetTransform());
    EXPECT_EQ(gun.Get()->GetTransform().Position(), glm::vec3(1, 1.2f, 0)) << "gripped at the model's origin";
    for (const MeshRenderer* part : gun.Get()->GetComponentsInChildren<MeshRenderer>())
        EXPECT_EQ(part->Object().Layer(), layers::Remote);
}

}  // namespace
}  // namespace skirmish::testing

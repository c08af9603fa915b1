/*
 * Builds a staged gunfight in the runtime's current scene and keeps it firing. BuildCombatScene
 * lays down light, terrain and cover, places two soldiers and a camera, and hands the weapons it
 * finds in their hands to a CombatDirector as shooters with fixed targets. From then on the
 * director's Update turns frame time into shots, which are effects and decals without a hit test
 * or damage. A soldier that fails to load leaves an empty weapon handle, and its shooter stays
 * silent. AddCombatCrowd adds soldiers, emitters and decals to whatever scene is current but no
 * director, so its crowd aims without firing.
 */
#include "CombatScene.h"

#include "TestScene.h"
#include "match/MatchTypes.h"
#include "match/PlayerProperties.h"
#include "platform/anim/Animator.h"
#include "platform/core/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Decals.h"
#include "platform/render/Effects.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TerrainRenderer.h"
#include "view/WeaponModels.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>

namespace skirmish::app {

using namespace platform;

namespace {

// Puts a point on the hills so that props and people follow the terrain: up is metres above the
// ground at that x and z, not a world height.
glm::vec3 Ground(float x, float z, float up = 0.0f) {
    return {x, TestRangeHeight(x, z) + up, z};
}

// Weapon models carry named child transforms for points such as the muzzle; a model may lack one,
// so callers test the result for null.
Transform* Mark(const SceneObject& weapon, const char* name) {
    return weapon.GetTransform().Find(name);
}

// The base is the block's foot on the ground, not its centre. With a height of 3.2 the centre goes
// 1.35 above the base, which buries 0.25 and leaves the top at 2.95.
SceneObject& AddBlock(Scene& scene, const char* name, const glm::vec3& base, const glm::vec3& size, float yaw,
                      SurfaceMaterial material, const glm::vec4& color) {
    auto& object = scene.CreateObject(name);
    // Sunk a little so uneven ground never shows a gap under it.
    object.GetTransform().SetPosition(base + glm::vec3(0.0f, size.y * 0.5f - 0.25f, 0.0f));
    object.GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.size = size;
    renderer.material = material;
    renderer.color = color;
    return object;
}

// A rigged soldier of the team (1 Delta, 2 Recon) at `at` facing `yaw`, aiming its weapon
// (a catalogue name) at `target`; the weapon hangs in the rig's right hand.
SceneObject* AddSoldier(Runtime& runtime, int team, const glm::vec3& at, float yaw, std::string_view weapon,
                        const glm::vec3& target, bool crouching = false) {
    // Any team other than 1 gets the Recon body.
    auto body = runtime.Content().Instantiate(team == 1 ? "CharacterBodyDelta" : "CharacterBodyRecon", at,
                                              EulerToQuat({0.0f, yaw, 0.0f}));
    // A missing body is logged and gives null, so the rest of the scene still builds; HeldWeapon
    // accepts that null.
    if (!body) {
        LogWarning("No soldier in the combat scene: {}", body.Error().ToString());
        return nullptr;
    }
    SceneObject& soldier = *body.Value().Get();
    auto* animator = soldier.GetComponent<Animator>();
    // A body without an Animator is still returned, but it stands without a pose, an aim or a
    // weapon.
    if (!animator) return &soldier;
    // Just these two names count as pistols; every other weapon, shotgun and sniper rifle
    // included, takes the GunType 1 stance.
    const bool pistol = weapon == "Glock" || weapon == "Desert Eagle";
    animator->SetInteger("GunType", pistol ? 2 : 1);
    animator->SetBool("Crouch", crouching);
    animator->SetLookAtWeight(1.0f, 0.4f, 1.0f, 1.0f, 0.5f);
    animator->SetLookAtPosition(target);
    if (Transform* hand = animator->GetBoneTransform("Hand.R")) AttachThirdPersonWeapon(*hand, weapon);
    return &soldier;
}

// The weapon model in a soldier's right hand.
Handle<SceneObject> HeldWeapon(SceneObject* soldier) {
    // Each missing link, be it the soldier, its animator or the hand bone, ends in an empty
    // handle, which Fire later treats as nothing to shoot with.
    auto* animator = soldier ? soldier->GetComponent<Animator>() : nullptr;
    Transform* hand = animator ? animator->GetBoneTransform("Hand.R") : nullptr;
    if (!hand) return {};
    for (Transform* child : hand->Children()) {
        // The hand may have other children, so the model is told apart by its name prefix; the
        // first match wins.
        if (child->Object().Name().starts_with("Weapon_")) return Handle<SceneObject>(&child->Object());
    }
    return {};
}

// The indices are the same team numbers that AddSoldier takes, 1 for Delta and 2 for Recon, so
// index 0 is left as it was.
void UseTeamColours(RenderSettings& settings) {
    settings.teamColors[1] = PlayerProperties::GetTeamColor(Team::Delta);
    settings.teamColors[2] = PlayerProperties::GetTeamColor(Team::Recon);
}

void AddWorld(Scene& scene) {
    auto& settings = scene.CreateObject("RenderSettings").AddComponent<RenderSettings>();
    UseTeamColours(settings);
    settings.fogStart = 40.0f;
    settings.fogEnd = 220.0f;
    auto& sun = scene.CreateObject("Sun");
    // Low in front of the player: the sun disc shows and shadows fall towards the camera.
    sun.GetTransform().SetEulerAngles({19.0f, 165.0f, 0.0f});
    sun.AddComponent<DirectionalLight>().intensity = 1.05f;
    auto& terrain = scene.CreateObject("Terrain");
    // The height grid starts at the object's corner, so the terrain is moved back by half its size
    // to centre the range on the world origin, where Ground expects it.
    terrain.GetTransform().SetPosition({-kTestRangeSize * 0.5f, 0.0f, -kTestRangeSize * 0.5f});
    terrain.AddComponent<TerrainRenderer>().SetHeights(TestRangeHills());
}

}  // namespace

// Gives a shooter at most one shot a frame. Taking the period off the clock, rather than zeroing
// it, carries the remainder over, so the average rate holds at uneven frame times. With a phase of
// 0.05 and a period of 0.12 the first shot comes at 0.17 s, the clock falls back to about 0.05,
// and the next is due 0.12 s later.
void CombatDirector::Update() {
    const float dt = GetRuntime().DeltaTime();
    for (Shooter& shooter : shooters) {
        shooter.clock += dt;
        const float due = shooter.phase + shooter.period;
        if (shooter.clock >= due) {
            shooter.clock -= shooter.period;
            Fire(shooter);
        }
    }
}

// Plays one shot from gun to target. The target and its normal are taken as given, so moving a
// wall means moving the shooter's target too.
void CombatDirector::Fire(Shooter& shooter) {
    SceneObject* weapon = shooter.weapon.Get();
    if (!weapon) return;
    Runtime& runtime = GetRuntime();
    // The muzzle is required and its absence cancels the whole shot, while a weapon without a
    // ShellPort just throws no shell.
    Transform* muzzle = Mark(*weapon, "Muzzle");
    if (!muzzle) return;
    // The flash follows the gun; in first person it is drawn by the weapon camera with the gun.
    Handle<SceneObject> flash =
        PlayEffect(runtime, "FX_MuzzleFlash", muzzle->Position(), muzzle->Rotation(), muzzle);
    if (shooter.firstPerson && flash.Get()) flash.Get()->SetLayerRecursively(layers::Weapon);
    if (const Transform* port = Mark(*weapon, "ShellPort")) {
        // Right plus 0.6 up throws the shell sideways at about 31 degrees above the gun's own
        // horizontal. Unlike the flash it gets no parent, so it does not follow the gun.
        Handle<SceneObject> shell = PlayEffect(runtime, "FX_ShellEject", port->Position(),
                                               LookRotation(port->Right() + port->Up() * 0.6f));
        if (shooter.firstPerson && shell.Get()) shell.Get()->SetLayerRecursively(layers::Weapon);
    }
    FireTracer(runtime, muzzle->Position(), shooter.target);
    PlayEffect(runtime, shooter.impact, shooter.target, LookRotation(shooter.surfaceNormal));
    // Each hole lands a hand's width from the last, as a burst spreads.
    Random& random = runtime.Rand();
    const glm::vec3 spread = random.InsideUnitSphere() * 0.25f;
    // Removes the part of the offset along the normal so the hole stays on the surface; this needs
    // a unit normal. With normal (0, 0, -1) a spread of (0.1, 0.05, 0.2) becomes (0.1, 0.05, 0).
    const glm::vec3 onSurface = spread - shooter.surfaceNormal * glm::dot(spread, shooter.surfaceNormal);
    Decals::Of(runtime).Add(shooter.target + onSurface, shooter.surfaceNormal, 0.09f);
}

// The order matters: both soldiers and the camera's weapon must exist before the director is
// filled, because its shooters hold handles to those weapon models.
void BuildCombatScene(Runtime& runtime) {
    Scene& scene = runtime.GetScene();
    scene.SetName("Combat");
    AddWorld(scene);

    // Cover: a concrete wall, a shipping container, crates.
    const glm::vec4 concrete{0.72f, 0.71f, 0.68f, 1.0f};
    AddBlock(scene, "Wall", Ground(7.5f, 16.0f), {9.0f, 3.2f, 0.5f}, -12.0f, SurfaceMaterial::Concrete,
             concrete);
    AddBlock(scene, "WallPillar", Ground(3.3f, 16.6f), {0.8f, 3.6f, 0.8f}, -12.0f, SurfaceMaterial::Concrete,
             concrete);
    AddBlock(scene, "Container", Ground(-9.0f, 21.0f), {2.5f, 2.6f, 7.0f}, 20.0f, SurfaceMaterial::Metal,
             {0.62f, 0.22f, 0.14f, 1.0f});
    AddBlock(scene, "CrateA", Ground(-3.2f, 6.6f), {1.1f, 1.1f, 1.1f}, 12.0f, SurfaceMaterial::Wood,
             {0.78f, 0.6f, 0.4f, 1.0f});
    AddBlock(scene, "CrateB", Ground(-4.3f, 7.1f), {0.9f, 0.9f, 0.9f}, 40.0f, SurfaceMaterial::Wood,
             {0.78f, 0.6f, 0.4f, 1.0f});
    AddBlock(scene, "CrateTop", Ground(-3.4f, 6.7f, 1.0f), {0.7f, 0.7f, 0.7f}, 30.0f, SurfaceMaterial::Wood,
             {0.7f, 0.55f, 0.36f, 1.0f});
    AddBlock(scene, "Barrel", Ground(5.8f, 12.6f), {0.6f, 0.9f, 0.6f}, 0.0f, SurfaceMaterial::Metal,
             {0.25f, 0.35f, 0.5f, 1.0f});

    // Delta behind the crates fires at Recon by the wall; Recon fires back into the crates.
    const glm::vec3 deltaAt = Ground(-2.0f, 7.6f), reconAt = Ground(3.6f, 12.6f);
    // Yaw 0 looks along +Z, hence atan2 of x over z. Here the offsets are 5.6 and 5.0, giving
    // about 48 degrees; Recon gets the same plus 180 and faces back.
    const float deltaYaw = glm::degrees(std::atan2(reconAt.x - deltaAt.x, reconAt.z - deltaAt.z));
    SceneObject* delta = AddSoldier(runtime, 1, deltaAt, deltaYaw, "AK-47", reconAt + glm::vec3(0, 1.3f, 0));
    SceneObject* recon =
        AddSoldier(runtime, 2, reconAt, deltaYaw + 180.0f, "M4A1", deltaAt + glm::vec3(0, 1.3f, 0));

    auto& eye = scene.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition(Ground(-0.6f, 0.0f, 1.65f));
    eye.GetTransform().LookAt(Ground(1.2f, 12.0f, 1.0f));
    auto& camera = eye.AddComponent<Camera>();
    camera.farClipPlane = 400.0f;
    camera.fieldOfView = 62.0f;
    eye.AddComponent<DragLook>();
    Handle<SceneObject> held = AttachFirstPersonWeapon(camera, "M4A1", {56.0f, 0.01f, 1, false});

    auto& director = scene.CreateObject("Firefight").AddComponent<CombatDirector>();
    const glm::vec3 wallNormal =
        glm::normalize(glm::vec3(-std::sin(glm::radians(12.0f)), 0.0f, -std::cos(glm::radians(12.0f))));
    // The braces follow the field order of Shooter and leave the clock at 0. Different periods and
    // phases keep the three guns from firing in step: their first shots fall at 0.11, 0.17 and
    // 0.13 s.
    director.shooters.push_back({HeldWeapon(delta), reconAt + glm::vec3(1.4f, 1.5f, 1.4f), wallNormal,
                                 "FX_ImpactSparks", 0.11f, 0.0f});
    director.shooters.push_back(
        {HeldWeapon(recon), Ground(-3.2f, 6.05f, 0.55f), {0, 0, -1}, "FX_ImpactDust", 0.12f, 0.05f});
    // The last value marks the player's own gun, so its flash and shells go to the weapon layer.
    director.shooters.push_back(
        {held, Ground(6.0f, 15.6f, 1.4f), wallNormal, "FX_ImpactDust", 0.1f, 0.03f, true});

    PlayEffect(runtime, "FX_Smoke", Ground(-4.0f, 34.0f));
    PlayEffect(runtime, "FX_FireArea", Ground(-6.0f, 17.0f, 0.05f));
    // Old holes in the wall from earlier in the fight.
    Decals& decals = Decals::Of(runtime);
    // The remainders scatter the holes without random numbers, so the wall looks the same on every
    // run. For i = 3, 4.11 wraps to 0.11 and gives x = 5.31, while 2.13 wraps to 0.33 and gives a
    // height of 0.93 above the ground.
    for (int i = 0; i < 14; ++i) {
        const float t = static_cast<float>(i);
        decals.Add(Ground(5.2f + std::fmod(t * 1.37f, 4.0f), 15.55f + std::fmod(t * 0.29f, 1.0f) * 0.2f,
                          0.6f + std::fmod(t * 0.71f, 1.8f)),
                   wallNormal, 0.1f);
    }
}

void AddCombatCrowd(Runtime& runtime, const glm::vec3& center, float radius, int characters, int particles,
                    int decals) {
    Scene& scene = runtime.GetScene();
    static constexpr std::array<const char*, 6> kWeapons = {"M4A1", "AK-47", "SPAS-12",
                                                            "L96",  "MP5",   "Desert Eagle"};
    for (int i = 0; i < characters; ++i) {
        // Spaces the soldiers evenly. With 8 of them, i = 2 stands at 90 degrees, straight along
        // +X from the center, and its yaw of 270 turns it back inwards. The ring is flat at the
        // center's height and does not follow the ground.
        const float angle =
            glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(std::max(characters, 1));
        const glm::vec3 at = center + glm::vec3(std::sin(angle), 0.0f, std::cos(angle)) * radius;
        // Teams alternate and there are six weapons, so Delta draws from the M4A1, SPAS-12 and MP5
        // and Recon from the other three. Every fourth soldier crouches, starting with i = 3,
        // which makes the crouchers all Recon.
        AddSoldier(runtime, 1 + i % 2, at, glm::degrees(angle) + 180.0f,
                   kWeapons[static_cast<std::size_t>(i) % kWeapons.size()], center + glm::vec3(0, 1.3f, 0),
                   i % 4 == 3);
    }
    // Steady emitters: each keeps rate x lifetime particles alive, a mix of puffs and sparks.
    constexpr int kPerEmitter = 25;
    // Rounds the number of emitters up: 60 particles make three, holding 25, 25 and 10.
    for (int i = 0; i * kPerEmitter < particles; ++i) {
        auto& object = scene.CreateObject("Emitter");
        object.GetTransform().SetPosition(center + glm::vec3(static_cast<float>(i) - 4.0f, 1.5f, 2.0f));
        object.GetTransform().SetEulerAngles({-90.0f, 0.0f, 0.0f});
        auto& system = object.AddComponent<ParticleSystem>();
        const int count = std::min(kPerEmitter, particles - i * kPerEmitter);
        system.SetMaxParticles(count);
        system.lifetime = {1.0f, 1.0f};
        // With a lifetime of exactly one second, a rate equal to the count keeps that many alive;
        // changing the lifetime changes the load.
        system.rateOverTime = static_cast<float>(count);
        system.speed = {1.0f, 2.0f};
        system.size = {0.3f, 0.8f};
        system.shape = i % 2 ? ParticleShape::Spark : ParticleShape::Soft;
        system.blend = i % 2 ? ParticleBlend::Additive : ParticleBlend::Alpha;
        // Has to come before the warm-up steps, which run 1.5 s of simulation, longer than the
        // one-second lifetime, so births and deaths have already balanced.
        system.Play();
        // Warm up, so the first measured frame already has its full count.
        for (int step = 0; step < 90; ++step) system.Simulate(1.0f / 60.0f);
    }
    Decals& marks = Decals::Of(runtime);
    // Raises the capacity if needed but never lowers one that is already larger.
    marks.SetCapacity(std::max(decals, marks.Capacity()));
    for (int i = 0; i < decals; ++i) {
        // Steps of 0.7 radians, about 40 degrees, with a radius growing by 0.1 lay the marks out
        // in a spiral: i = 10 lies at 7 radians and 3 m out.
        const float angle = static_cast<float>(i) * 0.7f;
        marks.Add(center + glm::vec3(std::cos(angle), 0.02f, std::sin(angle)) *
                               (2.0f + 0.1f * static_cast<float>(i)),
                  {0, 1, 0}, 0.12f);
    }
}

}  // namespace skirmish::app

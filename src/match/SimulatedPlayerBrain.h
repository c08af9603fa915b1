#pragma once
// A simulated person playing one client of a headless match. It looks at the match the way a
// player reads the screen (its own body, the enemies in view, its weapon's ammunition, the
// flags) and answers only through the touch controls: the stick, the look pad and the buttons.
// It never moves, turns, fires or hurts anything itself; the game does that from the fingers.
//
// It walks the map's navigation mesh towards enemies, flags or places to search, turns at a
// limited rate, aims with an error that settles while on target, fires in bursts, reloads,
// switches weapons now and then, throws a grenade now and then and crouches while reloading
// in a fight. All its choices come from its own seeded generator, so a match repeats.
#include "match/SimulatedAim.h"
#include "match/SimulatedTouches.h"
#include "platform/core/Handle.h"
#include "platform/core/Random.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace skirmish {

namespace platform {
class Runtime;
class SceneObject;
}  // namespace platform

class kx_Gun;
class kx_GunManager;
class kx_FirstPersonController;
class MouseLook;

class SimulatedPlayerBrain {
public:
    // `seed` and `index` give this person its own generator, apart from every other one's.
    SimulatedPlayerBrain(std::uint64_t seed, std::size_t index);

    // One frame of play in `runtime` (its scope must be current), before it ticks.
    void Update(platform::Runtime& runtime, float dt);

private:
    // What the brain reads of its own character this frame.
    struct Body {
        platform::SceneObject* root = nullptr;
        kx_FirstPersonController* controller = nullptr;
        MouseLook* look = nullptr;
        const platform::SceneObject* eye = nullptr;
        kx_GunManager* guns = nullptr;
        kx_Gun* gun = nullptr;
        glm::vec3 position{0.0f};
        glm::vec3 eyePosition{0.0f};
        float yaw = 0.0f;    // degrees, 0 along +z
        float pitch = 0.0f;  // degrees, up positive
    };
    enum class GrenadePlan { None, Drawing, Throwing, Returning };

    std::optional<Body> ReadBody();
    void StartLife(const Body& body);
    void Sense(const Body& body);
    glm::vec3 ChooseGoal(const Body& body);
    glm::vec3 RoamPoint(const Body& body);
    void FollowPath(const Body& body, const glm::vec3& goal);
    glm::vec2 MoveStick(const Body& body);
    void Turn(const Body& body, float dt);
    void Shoot(const Body& body, float dt);
    void HandleWeapons(const Body& body);
    void HandleGrenade(const Body& body);
    void HandleStance(const Body& body);
    std::optional<glm::vec3> NearCover(const glm::vec3& from) const;
    void CheckStuck(const Body& body, glm::vec2 stick, float dt);
    // Taps the weapon buttons towards `slot`, one switch at a time.
    void GoToSlot(const Body& body, int slot);
    bool Due(double& at, float minSeconds, float maxSeconds);

    SimulatedSkill m_skill;
    platform::Random m_rng;
    SimulatedTouches m_touches;
    AimError m_aimError;
    BurstTrigger m_trigger;
    double m_now = 0.0;
    std::uint64_t m_frame = 0;

    platform::Handle<platform::SceneObject> m_body;
    // Looked up once a life: the weapons sit deep in the body.
    platform::Handle<kx_GunManager> m_guns;
    // The enemy in sight, and where an enemy was last seen.
    platform::Handle<platform::SceneObject> m_target;
    glm::vec3 m_targetPoint{0.0f};
    float m_targetDistance = 0.0f;
    bool m_inSight = false;
    // Degrees between the view and where the eye wants it, after this frame's turn.
    float m_aimGap = 180.0f;
    std::optional<glm::vec3> m_lastSeen;
    double m_lastSeenAt = -100.0;
    double m_nextSense = 0.0;

    // Walking.
    std::vector<glm::vec3> m_path;
    std::size_t m_corner = 0;
    glm::vec3 m_pathGoal{0.0f};
    double m_repathAt = 0.0;
    std::optional<glm::vec3> m_roam;
    double m_roamUntil = 0.0;
    float m_strafe = 1.0f;
    double m_strafeUntil = 0.0;
    float m_stuckFor = 0.0f;

    // Hands.
    double m_nextSwitch = 0.0;
    double m_nextGrenade = 0.0;
    double m_nextKit = 0.0;
    double m_lastTap = 0.0;
    double m_lastStanceTap = 0.0;
    GrenadePlan m_grenade = GrenadePlan::None;
    double m_grenadeSince = 0.0;
    int m_returnSlot = 0;
    bool m_crouchedToReload = false;
    // The cover walked to for a reload in a fight.
    std::optional<glm::vec3> m_cover;
    bool m_reloadSeen = false;
};

}  // namespace skirmish

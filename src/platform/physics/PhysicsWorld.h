#pragma once
// The physics of one runtime on Bullet: steps at the fixed step, keeps bodies and scene
// objects in step, delivers trigger and collision events, and answers ray and shape queries.
#include "platform/core/Layers.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/physics/PhysicsTypes.h"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class btCollisionObject;
class btConvexShape;

namespace skirmish::platform {

class Runtime;
class CharacterController;
class Joint;

// Every layer except "Ignore Raycast", as queries use by default.
constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~LayerBit(layers::IgnoreRaycast);
// The fastest a body may spin, in radians a second, as other engines cap it.
constexpr float kMaxAngularSpeed = 50.0f;

class PhysicsWorld final : public RuntimeSystem {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    // The world of the current runtime, created on first use.
    static PhysicsWorld& Current();

    void OnStage(TickStage stage, float dt) override;
    // One fixed step of `dt` seconds: bodies advance, then events go out.
    void Step(float dt);

    glm::vec3 Gravity() const { return m_gravity; }
    void SetGravity(const glm::vec3& gravity);

    // Layer collision matrix; every pair collides until told otherwise.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;
    // Stops (or resumes) contacts between two colliders, in both directions.
    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool IsIgnored(const Collider& a, const Collider& b) const;

    // Queries. A zero direction or non-positive distance finds nothing.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      std::uint32_t layerMask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray once, nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    std::optional<RaycastHit> Linecast(const glm::vec3& start, const glm::vec3& end,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
    // A sphere swept along the ray; colliders it already overlaps at the start are not reported.
    std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                         float maxDistance, std::uint32_t layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         std::uint32_t layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);

    // Used by colliders and character controllers.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Forget(Collider& collider);
    void MarkDirty(Collider& collider);
    // Builds and places every body that needs it, so queries see this frame's poses; with a
    // region, only what queries within `radius` of `centre` can meet.
    void Synchronize();
    void Synchronize(const glm::vec3& centre, float radius);
    // The bones moved (an animation pass): hit zones are placed afresh where queries look next.
    void PosesMoved();
    // The nearest solid the controller's capsule meets when swept by `motion`.
    struct SweepHit {
        float fraction = 1.0f;
        glm::vec3 normal{0.0f};
        glm::vec3 point{0.0f};
        Collider* collider = nullptr;
    };
    std::optional<SweepHit> SweepController(const CharacterController& controller, const btConvexShape& shape,
                                            const glm::vec3& from, const glm::vec3& motion) const;
    // What the controller's capsule collides with: solids on colliding layers, not itself and
    // not the colliders it was told to ignore.
    std::function<bool(const Collider*)> ControllerFilter(const CharacterController& controller) const;
    // How far the controller's capsule at `position` must move to stand clear of the solids it
    // overlaps (zero when it overlaps none).
    glm::vec3 ControllerPenetration(const CharacterController& controller, const btConvexShape& shape,
                                    const glm::vec3& position) const;
    // Re-adds a body so the broadphase filters its pairs afresh (layer or ignore changes).
    void RefreshFilter(Collider& collider);
    // A ray that sees what the controller's capsule would collide with.
    std::optional<SweepHit> ControllerRay(const CharacterController& controller, const glm::vec3& from,
                                          const glm::vec3& to) const;
    // Places one body at its object's pose now.
    void RefreshPose(Collider& collider);
    // Joints between rigid bodies; built while one of their bodies moves under physics.
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

private:
    struct Bullet;
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    static PairKey KeyOf(const Collider& a, const Collider& b);

    void Build(Collider& collider);
    void RemoveFromWorld(Collider& collider);
    void PushPoses();
    void PushPose(Collider& collider, bool force);
    void UpdateHitZoneBounds(btCollisionObject& body);
    void BuildPending();
    void PullPoses();
    void BuildJoints();
    void DestroyConstraint(Joint& joint);
    void DropJointsOf(const btCollisionObject* body);
    void DeliverTriggerEvents();
    void DeliverCollisionEvents();
    bool PairAllowed(const Collider& a, const Collider& b) const;
    Collider* FindBySerial(std::uint64_t serial) const;

    // The hit zones of one character: the kinematic bodies under one top body, placed together.
    struct ZoneGroup {
        Collider* anchor = nullptr;  // the top body's zone, or the first zone
        std::vector<Collider*> zones;
        glm::vec3 placedAnchor{0.0f};  // where the anchor was when the zones were placed
        float reach = 0.0f;            // how far from the anchor the zones may be
        std::uint64_t placedEpoch = 0;
        glm::vec3 anchorNow{0.0f};  // where the anchor was at the first look in anchorEpoch
        std::uint64_t anchorEpoch = 0;
    };
    static bool IsHitZone(const Collider& collider);
    void ZonesChanged();
    void NewPoseEpoch();
    void RegroupZones();
    void PlaceZones(ZoneGroup& group);
    template <typename Near>
    void PlaceZonesWhere(Near near);
    void PlaceZonesNearSegment(const glm::vec3& from, const glm::vec3& to, float radius);
    void PlaceZonesNearBox(const glm::vec3& lo, const glm::vec3& hi);
    void PlaceZonesNearMovingBodies(float dt);
    // What a query along the segment, `radius` wide, needs first.
    void PrepareRegion(const glm::vec3& from, const glm::vec3& to, float radius);

    Runtime& m_runtime;
    std::unique_ptr<Bullet> m_bullet;
    glm::vec3 m_gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, kLayerCount> m_layerMatrix;
    std::vector<Collider*> m_colliders;
    std::vector<Joint*> m_joints;
    bool m_jointsPending = false;
    std::vector<std::pair<int, Collider*>> m_pullOrder;  // scratch of PullPoses
    std::unordered_map<std::uint64_t, Collider*> m_bySerial;
    std::set<PairKey> m_ignored;
    // Pairs as (trigger, other), and solid contact pairs, of the last step.
    std::set<PairKey> m_triggerPairs;
    std::set<PairKey> m_contactPairs;
    std::uint64_t m_nextSerial = 1;
    std::vector<ZoneGroup> m_zoneGroups;
    bool m_zoneGroupsDirty = true;
    // Advances whenever poses may have changed: at each step and each animation pass.
    std::uint64_t m_poseEpoch = 1;

    friend struct PairFilter;
};

}  // namespace skirmish::platform

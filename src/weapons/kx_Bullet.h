#pragma once
// A pooled bullet: advances by one ray per frame from where it was two steps ago, and on its
// first hit applies the effect of the surface it struck. Only a copy that is not a replay of
// another client's shot damages and pushes.
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Sequence.h"
#include "platform/physics/PhysicsTypes.h"
#include "weapons/BulletData.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace skirmish::platform {
class PhysicsWorld;
}

namespace skirmish {

class kx_PlayerDamageManager;

class kx_Bullet : public kx_Tickable {
public:
    // How long an unhit bullet flies before it goes back to its pool.
    static constexpr float kFlightTime = 5.0f;

    float damage = 0.0f;
    float impactForce = 0.0f;
    float maxInaccuracy = 0.0f;
    float variableInaccuracy = 0.0f;
    float speed = 0.0f;
    std::string GunName;
    int OwnGunID = 777;
    glm::vec3 DirectionFrom{0.0f};
    bool isNetwork = false;

    std::string AIFrom;
    int AIViewID = -1;
    Team AITeam = Team::All;

    glm::vec3 velocity{0.0f};
    glm::vec3 direction{0.0f};
    glm::vec3 newPos{0.0f};
    glm::vec3 oldPos{0.0f};
    glm::vec3 dir{0.0f};
    bool hasHit = false;
    platform::RaycastHit hit;

    std::uint32_t HittableLayers = 0;

    void SetUp(const BulletData& info);
    void AISetUp(const std::string& AIname, int viewID, Team aiTeam);
    void Disable();

    // One frame of travel of `dt` seconds.
    void Step(float dt);
    void OnUpdate() override;
    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

    // The pool entry of the mark a surface with this tag gets.
    static std::string_view MarkFor(std::string_view tag);

private:
    void OnHit(const platform::RaycastHit& at);
    void Push(const platform::RaycastHit& at);
    void HitLocalPlayer(const platform::RaycastHit& at);
    void HitBodyPart(const platform::RaycastHit& at);
    void HitPlayerAsBot(kx_PlayerDamageManager& health);
    void HitBot(const platform::RaycastHit& at);
    void TakeEffect(std::string_view entry, const platform::RaycastHit& at, const glm::quat& rotation);
    Team LocalTeam() const;

    glm::vec3 m_forward{0.0f, 0.0f, 1.0f};
    platform::PhysicsWorld* m_physics = nullptr;
    platform::SequenceHandle m_flight;
};

}  // namespace skirmish

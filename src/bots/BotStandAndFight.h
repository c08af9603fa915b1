#pragma once
// The least a bot does until it has a behaviour of its own: it stands where it spawned, turns
// to the nearest enemy it can see and shoots. Enemies are the other team's players and bots
// (everybody in free for all).
#include "bots/BotAgent.h"

namespace skirmish {

class kx_AIShooterWeapon;

class BotStandAndFight : public BotAgent {
public:
    float SightRange = 80.0f;
    // Seconds between target searches; the shot itself waits for the weapon's own pace.
    float SearchPeriod = 0.5f;

    // The nearest enemy aim point in sight, or none.
    platform::SceneObject* FindTarget() const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDeath() override;
    void OnNewRound() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Search();
    void Aim();
    bool InSight(const glm::vec3& from, const platform::SceneObject& target) const;

    platform::Handle<kx_AIShooterWeapon> m_weapon;
    platform::SequenceHandle m_search;
    platform::Subscription<> m_roundEnd;
    bool m_roundOver = false;
};

}  // namespace skirmish

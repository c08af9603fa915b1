#pragma once
// The explosion of a grenade: when it appears, the copy that is not a replay damages the
// players and bots within its radius with linear fall-off and shakes the local view.
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"

#include <string>

namespace skirmish {

enum class ExplosionType { Normal = 0, Shake = 1 };

class kx_Blast : public kx_TovoHelper {
public:
    ExplosionType m_Type = ExplosionType::Normal;
    float explosionDamage = 50.0f;
    float explosionRadius = 50.0f;
    float DisappearIn = 3.0f;
    int WeaponID = 0;
    bool isNetwork = false;
    bool isFromBot = false;
    int AIViewID = -1;
    std::string BotName;
    Team AITeam = Team::All;

    void AISetUp(int viewID, Team team, const std::string& botName);
    void Start() override;
    void ReadFields(platform::FieldReader& fields) override;

    void DoDamage();
    void ApplyShake();

private:
    void DamagePlayers();
    void DamageBots();
};

}  // namespace skirmish

#pragma once
// A hit zone of a bot's body; passes bullet and blast hits on to the bot's health, with a fixed
// 100 for the head whatever the weapon.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_AIShooterHealth;

class kx_AIHitBox : public platform::Component {
public:
    static constexpr int kHeadDamage = 100;

    platform::Handle<kx_AIShooterHealth> AI;
    bool isHead = false;

    virtual void DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int viewID,
                          bool fromBot, Team team);
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

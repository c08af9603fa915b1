#pragma once
// A hit zone of a bot's body that is not the health itself; it passes hits on to the bot.
#include "match/MatchTypes.h"
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

#include <string>

namespace skirmish {

class kx_AIHitBox : public platform::Component {
public:
    virtual void DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int viewID,
                          bool fromBot, Team team) = 0;
};

}  // namespace skirmish

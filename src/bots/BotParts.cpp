#include "bots/BotParts.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace skirmish {

void BotParts::Find(platform::SceneObject& bot) {
    m_bot = &bot;
}

void BotParts::Fire(BotFireReason) {
    m_firing = true;
}

bool BotParts::IsFiring() const {
    return m_firing;
}

void BotParts::ClearFiring() {
    m_firing = false;
}

glm::vec3 BotParts::FirePoint(const platform::Transform& bot) const {
    return bot.Position() + glm::vec3(0.0f, 1.5f, 0.0f);
}

int BotParts::Health() const {
    return 100;
}

std::vector<platform::Transform*> BotParts::OtherBots(platform::Transform&, Team) const {
    return {};
}

}  // namespace skirmish

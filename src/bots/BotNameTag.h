#pragma once
// Shows a bot's floating tag as the local player sees that bot: a team mate's with its health
// wherever it stands, an enemy's only in sight, none once it is dead or before its name is
// known. Runs on every copy, whatever the behaviour is doing.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

namespace skirmish {

class BotAgent;
class kx_AIShooterHealth;
class kx_DrawName;

class BotNameTag : public platform::Component {
public:
    static constexpr float kRefreshEvery = 0.5f;

    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Handle<kx_DrawName> m_tag;
    platform::Handle<BotAgent> m_agent;
    platform::Handle<kx_AIShooterHealth> m_health;
    platform::SequenceHandle m_refresh;
    platform::Subscription<> m_spawn;
};

}  // namespace skirmish

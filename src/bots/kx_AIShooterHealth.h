#pragma once
// A bot's health on every copy. The client whose bullet or blast hit asks for the damage and
// "RpcDoDamage" applies it everywhere; at death every copy falls, the one client that made the
// kill takes the credit, and the master client alone keeps the books (records, team score,
// respawn) and tells everybody to remove the body ("DestroyRpc", buffered).
#include "match/EventRecords.h"
#include "match/MatchTypes.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

#include <glm/vec3.hpp>

#include <optional>
#include <string>

namespace skirmish::platform {
class NetworkView;
struct RpcInfo;
}  // namespace skirmish::platform

namespace skirmish {

class BotAgent;
class kx_AIMananger;

class kx_AIShooterHealth : public kx_TovoHelper {
public:
    // Marks a dead bot's object name; target filters read it.
    static constexpr std::string_view kDeathMarker = " (die)";

    int Health = 100;
    std::string DeathIcon;
    int LastActorEnemy = -1;  // view id of the last attacker
    int m_RepetingDamage = 1;
    std::optional<DamageData> RepetingDamageInfo;

    // One hit: `wn` is the weapon name ("[Explode]" for a blast), `vi` the network view credited.
    virtual void DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int vi, bool fromBot,
                          Team team, bool ishead);
    // `damage` now and every `each` seconds until cancelled.
    virtual void DoRepetingDamage(int damage, float each, std::optional<DamageData> info);
    virtual void CancelRepetingDamage();

    bool IsDead() const { return m_dead; }
    BotAgent* Agent() const { return m_agent.Get(); }
    // The name the records know the bot by: the agent's, else the object's.
    std::string BotName() const;
    static bool HasDeathMarker(std::string_view objectName);

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs(platform::NetworkView& view);
    void RpcDoDamage(int damage, const std::string& wn, const glm::vec3& direction, int viewID, bool fromBot,
                     bool ishead, const platform::RpcInfo& info);
    // Why a hit could not have come from its sender, or none when it could.
    std::optional<std::string> DamageRejection(int damage, const std::string& wn, int viewID, bool fromBot,
                                               bool ishead, const platform::RpcInfo& info) const;
    // The most a player's weapon named `wn` takes off a bot in one hit; none for no weapon.
    static std::optional<int> LargestPlayerHit(const std::string& wn, bool ishead);
    void RpcSync(int health, const platform::RpcInfo& info);
    void DestroyRpc(const glm::vec3& position);
    void OnPlayerEntered(const platform::NetPlayer& player);
    void ArmHitZones();
    void TakeAttacker(int viewID);
    void Die(const std::string& wn, int viewID, bool fromBot, bool ishead, const glm::vec3& direction);
    void CreditLocalKill(const std::string& wn, bool ishead);
    void CreditBotKill(const std::string& wn, int viewID);
    void KeepBooks(const glm::vec3& direction);
    void ShowDeathIcon();
    void MakeDamageRepeting();
    struct Attacker {
        int viewID = -1;
        bool fromBot = false;
        Team team = Team::None;
    };
    // Who a burn is credited to: the thrower (a player's character or a bot), else the local player.
    Attacker BurnAttacker(const std::optional<DamageData>& info) const;

    platform::Handle<BotAgent> m_agent;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::SequenceHandle m_burn;
    bool m_dead = false;
};

}  // namespace skirmish

#pragma once
// The health of one avatar, on every copy in the room. A hit is sent once to everybody and
// each client subtracts it from its own copy after checking it is believable; each client
// decides death on its own copy: the victim counts the death, the killer the kill.
#include "match/EventRecords.h"
#include "match/MatchSuicide.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Sequence.h"
#include "platform/net/NetworkView.h"
#include "player/FallDamage.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>
#include <vector>

namespace skirmish::platform {
class CharacterController;
class Image;
class OpacityGroup;
class Text;
}  // namespace skirmish::platform

namespace skirmish {

class kx_BodyPartManager;
class kx_DamageIndicator;
class kx_GameData;

class kx_PlayerDamageManager : public kx_TovoHelper, public FallDamageReceiver, public MatchSuicideTarget {
public:
    bool DamageEnabled = true;
    float health = 100.0f;
    float maxHealth = 100.0f;
    float StartRegenerateIn = 4.0f;
    float RegenerationSpeed = 3.0f;
    int SpawnProtectedTime = 3;
    float DeathIconShowTime = 5.0f;
    std::string DeathIcon;  // image of the marker; none draws the marker's own shape
    // Health colours at 0, 50 and 100, blended in between.
    std::vector<glm::vec4> HealthColorGradient{{1, 0, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1}};
    float ShakeTime = 0.07f;
    float ShakeAmount = 2.5f;
    std::vector<std::string> HitsSound;
    std::vector<std::string> InjuredSounds;
    std::string KillCamPrefab = "KillCamera";
    platform::Handle<kx_BodyPartManager> BodyManager;

    bool dead = false;
    std::string m_LastShot;
    int protecTime = 3;
    bool HealthRegeneration = true;
    float TimeToRegenerate = 4.0f;
    double nextHealthSend = 0.0;
    float damageAlphaValue = 0.0f;
    glm::vec4 CurColor{1.0f};
    int m_RepetingDamage = 1;
    std::optional<DamageData> RepetingDamageInfo;
    bool isSuscribed = false;

    platform::Handle<platform::Text> HealthTextUI;
    platform::Handle<platform::Image> HealthBar;
    platform::Handle<platform::OpacityGroup> DamageAlpha;
    platform::Handle<kx_DamageIndicator> Indicator;

    // Requests damage on this avatar; sent to every client when this copy may take it.
    void GetDamage(const DamageData& e);
    // A bot's hit, decided on the master client: the local player's friendly-fire rule does not
    // apply to it, only the bot's own team (checked by the bullet).
    void GetBotDamage(const DamageData& e);
    void GetFallDamage(float damage) override;
    void Suicide();
    bool KillBySuicide() override;
    void DoRepetingDamage(int damage, float each, std::optional<DamageData> info);
    void CancelRepetingDamage();
    void OnPickUp(int amount);
    void OnRoundEnd();
    bool isProtectionEnable() const { return protecTime > 0; }
    // The friendly-fire rule's switch; once the round is over the copy stays disabled.
    void SetDamageEnabled(bool enabled);
    bool RoundOver() const { return m_roundOver; }
    void UpdateUI();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs(platform::NetworkView& view);
    void SyncDamage(float damage, const std::string& killer, int cause, const glm::vec3& direction,
                    bool isHeatShot, int weaponID, const platform::RpcInfo& info);
    bool Plausible(float damage, const std::string& killer, int cause, int weaponID,
                   const platform::RpcInfo& info) const;
    void DamageFeedback(float damage, DamageCause cause, const glm::vec3& direction,
                        const platform::RpcInfo& info);
    void PickUpHealth(float value);
    void RpcSyncHealth(float value, const platform::RpcInfo& info);
    void SyncHealthTo(platform::ActorNumber newcomer);
    void SendDamage(float damage, const std::string& from, DamageCause cause, const glm::vec3& direction,
                    bool headShot, int gunID);
    bool MayTakeDamage() const;
    bool MatchWaiting() const;
    void OnProtectCount();
    void Regenerate(float dt);
    void FadeOverlay(float dt);
    void ApplyTeamRule();
    void PlayHitSound(DamageCause cause);
    void MakeDamageRepeting();

    // Death, in kx_PlayerDeath.cpp.
    void Die(const std::string& killer, bool isHeat, DamageCause cause, int gunID, const glm::vec3& hitPos,
             platform::ActorNumber sender);
    void DieAsOwner(const std::string& killer, bool isHeat, DamageCause cause, int gunID,
                    const std::string& weapon, platform::ActorNumber sender);
    void DieAsRemote();
    // The victim's own client names its killer, whose client then counts the kill: each
    // client's copy may have taken the hits of two shooters in another order.
    void TellKiller(const std::string& killer, bool isHeat, DamageCause cause, int gunID);
    void RpcKilledBy(const std::string& killer, bool isHeat, int cause, int gunID);
    void AddKill(bool m_heat, const std::string& m_weapon, int W_id);
    void AddDeath();
    void ShowDeathIcon();
    void DropHeldWeapon();
    void OpenKillCamera(const std::string& killer, DamageCause cause, platform::ActorNumber sender,
                        const std::string& weapon);

    platform::Handle<platform::CharacterController> m_CharacterController;
    platform::Subscription<int> m_pickUp;
    platform::Subscription<> m_roundEnd;
    platform::Subscription<const DamageData&> m_damage;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::SequenceHandle m_protectCount;
    std::vector<platform::SequenceHandle> m_repeating;
    bool m_roundOver = false;
    bool m_teamRuleElsewhere = false;
    // The health the other copies were last told.
    float m_lastSentHealth = 100.0f;
};

}  // namespace skirmish

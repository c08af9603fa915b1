/*
 * Keeps the health of an avatar on each client's copy and settles hits, protection, healing and
 * death. GetDamage, GetBotDamage and GetFallDamage change no health themselves: they send
 * SyncDamage to everyone, and each copy subtracts the damage when that call arrives and passes
 * Plausible. Only the owner's copy drives the HUD and regenerates, and it passes its health on
 * through PickUpHealth, or through RpcSyncHealth to a newcomer. Awake has to set the starting
 * health and register the calls before any arrive. The dead, protecTime and m_roundOver members
 * are shared gates that the damage paths test.
 */
#include "player/kx_PlayerDamageManager.h"

#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/anim/Ragdoll.h"
#include "platform/audio/Audio.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "player/DamageRules.h"
#include "player/PlayerDamageHud.h"
#include "player/kx_BodyPart.h"
#include "player/kx_DamageIndicator.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerSync.h"

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;
using platform::RpcTarget;

void kx_PlayerDamageManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("DamageEnabled", DamageEnabled);
    fields.Read("health", health);
    fields.Read("maxHealth", maxHealth);
    fields.Read("StartRegenerateIn", StartRegenerateIn);
    fields.Read("RegenerationSpeed", RegenerationSpeed);
    fields.Read("SpawnProtectedTime", SpawnProtectedTime);
    fields.Read("DeathIconShowTime", DeathIconShowTime);
    fields.Read("DeathIcon", DeathIcon);
    // The three colours go into existing slots, so the gradient must already hold at least three
    // entries here.
    fields.Read("HealthColorLow", HealthColorGradient[0]);
    fields.Read("HealthColorHalf", HealthColorGradient[1]);
    fields.Read("HealthColorFull", HealthColorGradient[2]);
    fields.Read("ShakeTime", ShakeTime);
    fields.Read("ShakeAmount", ShakeAmount);
    fields.Read("HitsSound", HitsSound);
    fields.Read("InjuredSounds", InjuredSounds);
    fields.Read("KillCamPrefab", KillCamPrefab);
    fields.Read("BodyManager", BodyManager);
}

void kx_PlayerDamageManager::Awake() {
    m_CharacterController = Object().GetComponent<platform::CharacterController>();
    // With a kx_PlayerSync present the team rule is applied there, and Update leaves DamageEnabled
    // alone.
    m_teamRuleElsewhere = Object().GetComponent<kx_PlayerSync>() != nullptr;
    Indicator = Object().GetComponent<kx_DamageIndicator>();
    if (!BodyManager) BodyManager = Object().GetComponentInChildren<kx_BodyPartManager>(true);
    if (!BodyManager) {
        // Rigs are shared with bots and tools; the avatar gives its ragdoll the hit-zone manager.
        if (auto* rig = Object().GetComponentInChildren<platform::Ragdoll>(true)) {
            kx_BodyPartManager& body = rig->Object().AddComponent<kx_BodyPartManager>();
            body.GetRequireBones();
            BodyManager = body;
        }
    }
    if (kx_BodyPartManager* body = BodyManager.Get()) body->AddScript(*this);
    if (const kx_GameData* data = kx_GameData::Instance()) HealthRegeneration = data->HealthRegeneration;
    if (InjuredSounds.empty())
        platform::LogWarning("The damage manager of {} has no injured sounds", Object().Name());
    protecTime = SpawnProtectedTime;
    // Set here rather than at start: buffered calls replayed to a late joiner arrive in between.
    health = maxHealth;
    // Each copy starts itself at maxHealth, so the owner counts that value as already sent and
    // Regenerate has nothing to catch up on.
    m_lastSentHealth = maxHealth;
    if (platform::NetworkView* view = photonView()) RegisterRpcs(*view);
}

void kx_PlayerDamageManager::RegisterRpcs(platform::NetworkView& view) {
    // The sender of a hit is usually not the victim's owner, so anyone may call this and Plausible
    // judges the content. The three health and death calls below are accepted from the owner only.
    view.RegisterRpc(*this, "SyncDamage", RpcSender::Anyone,
                     [this](float damage, const std::string& killer, int cause, glm::vec3 direction,
                            bool isHeatShot, int weaponID, int /*claimedSender*/, const RpcInfo& info) {
                         // The last argument is the sender's word about itself; the relay's stamp counts.
                         SyncDamage(damage, killer, cause, direction, isHeatShot, weaponID, info);
                     });
    view.RegisterRpc(*this, "PickUpHealth", RpcSender::Owner, [this](float value) { PickUpHealth(value); });
    view.RegisterRpc(*this, "RpcKilledBy", RpcSender::Owner,
                     [this](const std::string& killer, bool isHeat, int cause, int gunID) {
                         RpcKilledBy(killer, isHeat, cause, gunID);
                     });
    view.RegisterRpc(*this, "RpcSyncHealth", RpcSender::Owner,
                     [this](float value, const RpcInfo& info) { RpcSyncHealth(value, info); });
}

void kx_PlayerDamageManager::OnEnable() {
    // Every copy hears the round end: a finished round gives no copy damage to take or send.
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [this] { OnRoundEnd(); }};
    // The subscriptions below belong to the owner's copy. GetDamage does not test ownership, so if
    // remote copies listened to OnDamage too, one local event would hurt each avatar in the scene.
    if (!isMine()) return;
    if (platform::NetworkView* view = photonView()) kx_GameManager::m_view.Get() = view->ViewID();
    m_pickUp = {kx_EventHandler::OnPickUp(), [this](int amount) { OnPickUp(amount); }};
    m_damage = {kx_EventHandler::OnDamage(), [this](const DamageData& e) { GetDamage(e); }};
    if (platform::NetworkClient* client = Client()) {
        m_playerEntered = {client->OnPlayerEnteredRoom,
                           [this](const platform::NetPlayer& player) { SyncHealthTo(player.ActorNumber); }};
    }
    isSuscribed = true;
}

void kx_PlayerDamageManager::SyncHealthTo(platform::ActorNumber newcomer) {
    // The newcomer's copy starts protected as if just spawned; the health it is told also ends
    // that protection, so it is told once ours is over and both copies take the same hits.
    auto send = [this, newcomer] {
        if (platform::NetworkView* view = photonView()) view->RpcTo("RpcSyncHealth", newcomer, {health});
    };
    if (protecTime <= 0) return send();
    WaitUntil([this] { return protecTime <= 0; }, send);
}

void kx_PlayerDamageManager::OnDisable() {
    // Released before the isSuscribed test, because remote copies hold this subscription without
    // ever setting that flag.
    m_roundEnd = {};
    if (!isSuscribed) return;
    m_pickUp = {};
    m_damage = {};
    m_playerEntered = {};
    isSuscribed = false;
}

void kx_PlayerDamageManager::Start() {
    if (!isConnected()) return;
    if (isMine()) {
        kx_GameManager::isAlive.Get() = true;
        Object().SetName(LocalName());
        if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
            // References that were already set are kept; the shared HUD fills only the empty ones.
            if (!HealthTextUI) HealthTextUI = hud->HealthText;
            if (!HealthBar) HealthBar = hud->HealthBar;
            if (!DamageAlpha) DamageAlpha = hud->DamageOverlay;
        }
        UpdateUI();
    } else if (const platform::NetworkView* view = photonView(); view && view->Owner()) {
        // Explosions and the kill feed find an avatar by its player's nickname.
        Object().SetName(view->Owner()->NickName);
    }
    // Runs on remote copies too, since each copy checks its own protecTime when a hit arrives. The
    // first tick comes after one second, so a protection of 5 ends after five seconds.
    if (protecTime > 0) m_protectCount = Every(1.0f, 1.0f, [this] { OnProtectCount(); });
}

void kx_PlayerDamageManager::OnProtectCount() {
    protecTime -= 1;
    if (isMine()) PlayerDamageHud::Of(GetRuntime()).OnSpawnCount(protecTime);
    if (protecTime <= 0) m_protectCount.Cancel();
}

bool kx_PlayerDamageManager::MatchWaiting() const {
    // With no game manager the match does not count as waiting, so damage stays possible.
    const kx_GameManager* manager = kx_GameManager::Instance();
    return manager && manager->GameMatchState == MatchState::Waiting;
}

// The test made before a hit is sent. SyncDamage checks death and protection again on arrival,
// because both may have changed or differ on the receiving copy.
bool kx_PlayerDamageManager::MayTakeDamage() const {
    return DamageEnabled && !m_roundOver && !dead && protecTime < 1 && !MatchWaiting();
}

void kx_PlayerDamageManager::SetDamageEnabled(bool enabled) {
    // Once the round is over a request to enable is ignored; otherwise the team rule, applied
    // again and again, would switch damage back on.
    DamageEnabled = enabled && !m_roundOver;
}

void kx_PlayerDamageManager::OnRoundEnd() {
    // Both flags are needed: bot and fall damage ignore DamageEnabled and look at m_roundOver,
    // which also blocks later enabling.
    m_roundOver = true;
    DamageEnabled = false;
}

// Sends the hit without touching health, so this client applies it through the same call as the
// others. The call is buffered for players who join later. The argument list must match the
// handler in RegisterRpcs in order and type, which is why the cause is cast to a 32-bit integer.
void kx_PlayerDamageManager::SendDamage(float damage, const std::string& from, DamageCause cause,
                                        const glm::vec3& direction, bool headShot, int gunID) {
    platform::NetworkView* view = photonView();
    platform::NetworkClient* client = Client();
    if (!view || !client) return;
    view->Rpc(
        "SyncDamage", RpcTarget::AllBuffered,
        {damage, from, static_cast<std::int32_t>(cause), direction, headShot, gunID, client->LocalActor()});
}

void kx_PlayerDamageManager::GetDamage(const DamageData& e) {
    if (!MayTakeDamage()) return;  // a remote body only flinches; its animation plays that
    SendDamage(e.Damage, e.From, e.Cause, e.Direction, e.isHeadShot, e.GunID);
}

void kx_PlayerDamageManager::GetBotDamage(const DamageData& e) {
    // DamageEnabled is left out, so the team rule does not shield a player from bots. The cause in
    // the record is replaced by Bot as well.
    if (m_roundOver || dead || protecTime >= 1 || MatchWaiting()) return;
    SendDamage(e.Damage, e.From, DamageCause::Bot, e.Direction, e.isHeadShot, e.GunID);
}

void kx_PlayerDamageManager::GetFallDamage(float damage) {
    // Written as !(damage > 0) so that NaN is refused too; damage <= 0 would be false for NaN and
    // let it through.
    if (!isMine() || dead || m_roundOver || protecTime >= 1 || MatchWaiting() || !(damage > 0.0f)) return;
    const platform::Transform& t = GetTransform();
    // The hit is given an origin 5 units below and 1 behind the body, in the body's own frame. An
    // unrotated player at (0, 10, 0) yields (0, 5, -1).
    const glm::vec3 below = t.Position() - t.Rotation() * glm::vec3(0.0f, 5.0f, 1.0f);
    SendDamage(damage, LocalName(), DamageCause::FallDamage, below, false, kFallDamageGunID);
}

// Goes through GetDamage like any other hit, so spawn protection, a waiting match or a finished
// round can still swallow it without notice.
void kx_PlayerDamageManager::Suicide() {
    if (!isMine() || !kx_GameManager::isAlive.Get()) return;
    DamageData e;
    e.Damage = kSuicideDamage;
    e.From = LocalName();
    e.Direction = GetTransform().Position();
    e.Cause = DamageCause::Player;
    e.GunID = 0;
    GetDamage(e);
}

bool kx_PlayerDamageManager::KillBySuicide() {
    // Tests the same conditions as GetDamage beforehand, so that true means the hit was handed on
    // for sending. The player dies only when the call comes back through SyncDamage.
    if (!isMine() || !kx_GameManager::isAlive.Get() || !MayTakeDamage()) return false;
    Suicide();
    return true;
}

// Deals the first hit at once and then one per interval: with 10 damage and an interval of 2, hits
// fall at 0, 2, 4 seconds and so on until CancelRepetingDamage. The amount and the record are
// members shared by the running timers, so a new call also sets what earlier timers deal.
void kx_PlayerDamageManager::DoRepetingDamage(int damage, float each, std::optional<DamageData> info) {
    m_RepetingDamage = damage;
    RepetingDamageInfo = std::move(info);
    MakeDamageRepeting();
    m_repeating.push_back(Every(each, each, [this] { MakeDamageRepeting(); }));
}

void kx_PlayerDamageManager::MakeDamageRepeting() {
    // The record is built anew on each tick and passes through GetDamage, so ticks during
    // protection or after death send nothing.
    GetDamage(RepeatingDamageRecord(RepetingDamageInfo, m_RepetingDamage));
}

void kx_PlayerDamageManager::CancelRepetingDamage() {
    // Ends the timers of all earlier DoRepetingDamage calls, not just the latest.
    for (platform::SequenceHandle& repeat : m_repeating) repeat.Cancel();
    m_repeating.clear();
}

// Gathers what this client knows about the sender, the victim and the named killer, and lets
// DamageRejection decide. The sender is identified by the relay's stamp in info. An empty result
// means the hit is accepted; otherwise the reason is logged and the hit dropped.
bool kx_PlayerDamageManager::Plausible(float damage, const std::string& killer, int cause, int weaponID,
                                       const RpcInfo& info) const {
    // A default catalogue lets the rules run when no game data is loaded; being static, it is
    // built once.
    static const kx_GameData kNoCatalogue;
    const platform::NetworkView* view = photonView();
    const platform::NetworkClient* client = Client();
    const platform::NetRoom* room = client ? client->Room() : nullptr;
    DamageWitness witness;
    witness.sender = info.Sender;
    witness.victimOwner = view ? view->OwnerActor() : 0;
    witness.senderInRoom = info.SenderPlayer != nullptr;
    if (info.SenderPlayer) witness.senderName = info.SenderPlayer->NickName;
    witness.senderIsMaster = room && room->MasterClientId == info.Sender;
    bool playerName = false;
    if (room) {
        for (const auto& player : room->Players) playerName = playerName || player->NickName == killer;
    }
    const kx_GameManager* manager = kx_GameManager::Instance();
    const SceneActors* actor = manager ? manager->FindActor(killer) : nullptr;
    // A killer counts as a bot when the name is not empty, no player in the room bears it, and no
    // known actor of that name is a real player. A name that nobody knows therefore counts as a
    // bot as well.
    witness.killerIsBot = !killer.empty() && !playerName && (!actor || !actor->isRealPlayer);
    if (const kx_BodyPartManager* body = BodyManager.Get()) witness.largestZoneBonus = body->LargestBonus();
    const kx_GameData* data = kx_GameData::Instance();
    const std::optional<std::string> reason =
        DamageRejection({damage, killer, cause, weaponID}, witness, data ? *data : kNoCatalogue);
    if (!reason) return true;
    platform::LogWarning("\"SyncDamage\" from actor {} on {} dropped: {}", info.Sender, Object().Name(),
                         *reason);
    return false;
}

void kx_PlayerDamageManager::SyncDamage(float damage, const std::string& killer, int cause,
                                        const glm::vec3& direction, bool isHeatShot, int weaponID,
                                        const RpcInfo& info) {
    // Comes first, so a hit that crosses with a death or with protection is dropped silently, and
    // a dead body cannot die twice.
    if (dead || protecTime > 0) return;
    if (!Plausible(damage, killer, cause, weaponID, info)) return;
    // The dereference needs a cause that maps to a DamageCause, so it has to stay after the
    // Plausible check.
    const DamageCause why = *DamageCauseFromInt(cause);
    // The flags hold back only the feedback. The health below is still reduced, so a hit already
    // under way when the round ends is counted alike on the copies it reaches. Feedback runs
    // before the subtraction because it uses the health from before the hit.
    if (DamageEnabled && !m_roundOver) DamageFeedback(damage, why, direction, info);
    if (health > 0.0f) {
        m_LastShot = killer;
        health -= damage;
        if (isMine()) {
            m_lastSentHealth = health;  // every copy subtracts the same hit
            UpdateUI();
        }
    }
    // With 30 health, a hit of 20 leaves 10 and returns here; a hit of 50 gives -20, which is set
    // to 0 before the death is handled.
    if (health > 0.0f) return;
    health = 0.0f;
    Die(m_LastShot, isHeatShot, why, weaponID, direction, info.Sender);
    if (isMine()) {
        // Cleared before the event, so its listeners already read the player as dead.
        kx_GameManager::isAlive.Get() = false;
        kx_EventHandler::PlayerLocalDeathEvent();
    }
}

void kx_PlayerDamageManager::DamageFeedback(float damage, DamageCause cause, const glm::vec3& direction,
                                            const RpcInfo& info) {
    if (health > 0.0f) {
        if (isMine()) {
            // The overlay grows with the hit and with the health already missing. With 60 of 100
            // health, a frame of 0.02 and 20 damage: (40 * 0.0628 + 20) * 0.2 is about 4.5, which
            // FadeOverlay then drains at 1 per second.
            damageAlphaValue +=
                ((maxHealth - health) * (GetRuntime().DeltaTime() * glm::pi<float>()) + damage) * 0.2f;
            kx_EventHandler::PlayerLocalShakeEvent(ShakeAmount, ShakeTime, 0.25f, false);
            if (kx_DamageIndicator* indicator = Indicator.Get()) indicator->AttackFrom(direction);
            // Each hit restarts the full wait before health begins to grow back.
            TimeToRegenerate = StartRegenerateIn;
        } else {
            // Everyone else sees the body flinch.
            if (auto* body = Object().GetComponent<kx_PlayerAnimations>()) body->OnGetHit();
            // True on the client of the player who sent the hit, so the hit marker appears on that
            // screen alone, provided nicknames are unique.
            if (info.SenderPlayer && info.SenderPlayer->NickName == LocalName())
                PlayerDamageHud::Of(GetRuntime()).OnHit();
        }
    }
    PlayHitSound(cause);
}

void kx_PlayerDamageManager::PlayHitSound(DamageCause cause) {
    // Falls and fire use the injured sounds; other causes use the hit sounds. An empty list plays
    // nothing.
    const bool injury = cause == DamageCause::FallDamage || cause == DamageCause::Fire;
    const std::vector<std::string>& clips = injury ? InjuredSounds : HitsSound;
    if (clips.empty()) return;
    const auto pick = static_cast<std::size_t>(GetRuntime().Rand().Range(0, static_cast<int>(clips.size())));
    platform::Audio::Of(GetRuntime()).PlayClipAtPoint(clips[pick], GetTransform().Position(), 1.0f);
}

void kx_PlayerDamageManager::PickUpHealth(float value) {
    // A value that arrives after the death must not revive this copy.
    if (dead) return;
    // Health is only ever sent while alive; anything else would leave a copy dead but standing.
    if (!std::isfinite(value) || value <= 0.0f) {
        platform::LogWarning("\"PickUpHealth\" of {} on {} dropped", value, Object().Name());
        return;
    }
    health = std::min(value, maxHealth);
}

void kx_PlayerDamageManager::RpcSyncHealth(float value, const RpcInfo& info) {
    // Ignores a call that was addressed to a different view.
    if (info.View != photonView()) return;
    if (dead || !std::isfinite(value) || value <= 0.0f) {
        platform::LogWarning("\"RpcSyncHealth\" of {} on {} dropped", value, Object().Name());
        return;
    }
    health = std::min(value, maxHealth);
    protecTime = 0;
    m_protectCount.Cancel();
}

void kx_PlayerDamageManager::OnPickUp(int amount) {
    if (!isMine() || dead) return;
    health = std::min(health + static_cast<float>(amount), maxHealth);
    // Recorded as sent because the call below carries this value; otherwise Regenerate would take
    // the other copies to be behind.
    m_lastSentHealth = health;
    UpdateUI();
    // Receivers would clamp a larger value anyway; what is sent is what a copy may hold.
    if (platform::NetworkView* view = photonView())
        view->Rpc("PickUpHealth", RpcTarget::OthersBuffered, {health});
}

void kx_PlayerDamageManager::ApplyTeamRule() {
    const platform::NetworkView* view = photonView();
    if (!view || !view->Owner()) return;
    // In FFA nobody is a team mate, even if two players carry the same team value.
    const bool teamMate = GetGameMode() != GameMode::FFA && GetTeam(view->Owner()) == myTeam();
    // Team mates can be hurt only when the room allows friendly fire; a missing room property
    // counts as not allowed.
    SetDamageEnabled(!teamMate || MatchRoom::RoomBool(PropertiesKeys::RoomFriendlyFire).value_or(false));
}

void kx_PlayerDamageManager::Update() {
    if (dead) return;
    if (!isMine()) {
        // The player's network side decides team mates for the whole copy, from its own
        // once-a-second look-up; a bare avatar reads the teams here.
        if (!m_teamRuleElsewhere) ApplyTeamRule();
        // Remote copies neither fade the overlay nor regenerate; their health changes through the
        // network calls.
        return;
    }
    const float dt = GetRuntime().DeltaTime();
    FadeOverlay(dt);
    Regenerate(dt);
}

void kx_PlayerDamageManager::FadeOverlay(float dt) {
    platform::OpacityGroup* overlay = DamageAlpha.Get();
    if (damageAlphaValue <= 0.0f) {
        if (overlay) overlay->SetAlpha(0.0f);
        return;
    }
    // Moves the alpha a part of the way each frame, 12 percent of the gap at dt 0.02, so a hit
    // swells up instead of jumping. The target itself sinks by one per second.
    if (overlay) overlay->SetAlpha(glm::mix(overlay->Alpha(), damageAlphaValue, dt * 6.0f));
    damageAlphaValue -= dt;
}

void kx_PlayerDamageManager::Regenerate(float dt) {
    const float sendable = std::min(health, maxHealth);
    // After the last step the copies may still hold an older value; keep the send schedule
    // until they have the full one.
    const bool othersBehind = m_lastSentHealth < sendable;
    if (!HealthRegeneration || (health >= maxHealth && !othersBehind)) return;
    if (health < maxHealth) {
        // The wait runs down at 1.15 per second, so a setting of 4 lasts about 3.5 seconds. Growth
        // starts on the frame after it reaches zero.
        if (TimeToRegenerate > 0.0f)
            TimeToRegenerate -= dt * 1.15f;
        else
            health += dt * RegenerationSpeed;
    }
    const double now = GetRuntime().Time();
    if (now - nextHealthSend > 1.0) {
        nextHealthSend = now + 1.0;
        // Clamped because the last growth step can carry health slightly past maxHealth. The call
        // is not buffered: each value replaces the one before, and newcomers are told through
        // RpcSyncHealth.
        m_lastSentHealth = std::min(health, maxHealth);
        if (platform::NetworkView* view = photonView())
            view->Rpc("PickUpHealth", RpcTarget::Others, {m_lastSentHealth});
    }
    UpdateUI();
}

void kx_PlayerDamageManager::UpdateUI() {
    const float hp = std::clamp(health, 0.0f, 900.0f);
    const float at = std::clamp(hp * 0.01f, 0.0f, 1.0f);
    // A single colour needs its own branch, because size() - 2 below would wrap round to a huge
    // unsigned index.
    if (HealthColorGradient.size() == 1) {
        CurColor = HealthColorGradient.front();
    } else if (!HealthColorGradient.empty()) {
        // Spreads 0 to 100 health over the colours. With three colours, 75 health gives 1.5, so
        // the result lies halfway between the second and the third. At 100 the index is held at 1
        // and the mix factor becomes 1, which gives the last colour without reading past the end.
        const float scaled = at * static_cast<float>(HealthColorGradient.size() - 1);
        const auto low = std::min(static_cast<std::size_t>(scaled), HealthColorGradient.size() - 2);
        CurColor = glm::mix(HealthColorGradient[low], HealthColorGradient[low + 1],
                            scaled - static_cast<float>(low));
    }
    if (platform::Text* text = HealthTextUI.Get()) {
        // Rounded down, so 99.7 is shown as 99 and the full number appears only once it is
        // reached.
        text->SetText(fmt::format("{}<size=12>/{}</size>", static_cast<int>(std::floor(health)), maxHealth));
        text->color = CurColor;
    }
    if (platform::Image* bar = HealthBar.Get()) {
        bar->SetFillAmount(hp * 0.01f);
        bar->color = CurColor;
    }
}

}  // namespace skirmish

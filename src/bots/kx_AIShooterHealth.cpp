/*
 * Turns hits on a bot into lost health, a death and the credit for it. DoDamage only sends a
 * request; the health changes when "RpcDoDamage" arrives on a copy, which first checks that the
 * sender could have made that hit. A hit the bot survives may change its target, and a fatal one
 * goes through Die, which splits the work between the killer's client and the master. The master
 * then sends "DestroyRpc" to drop and remove the body. m_dead is the shared switch: once it is
 * set, further hits and health syncs are ignored. Burns feed the same path through a repeating
 * timer.
 */
#include "bots/kx_AIShooterHealth.h"

#include "bots/BotAgent.h"
#include "bots/kx_AIAnimation.h"
#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIMananger.h"
#include "hud/kx_KillNotifier.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "player/PlayerDamageHud.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_WorldIcon.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;
using platform::RpcTarget;

namespace {

// Bounds of a believable hit: nothing in the game deals more in one go.
constexpr int kMaxDamage = 1000;
// How much closer, in distance units, an attacker must be than the present target before the bot
// turns on it.
constexpr float kRetargetMargin = 7.0f;
// Seconds a fallen body stays on a client that is not the master.
constexpr float kBodyRemovalDelay = 5.0f;
// Length of the horizontal push given to a plain ragdoll, whatever the distance it is measured
// over.
constexpr float kRagdollPush = 4.0f;

}  // namespace

bool kx_AIShooterHealth::HasDeathMarker(std::string_view objectName) {
    return objectName.ends_with(kDeathMarker);
}

void kx_AIShooterHealth::ReadFields(platform::FieldReader& fields) {
    fields.Read("Health", Health);
    fields.Read("DeathIcon", DeathIcon);
}

// The agent may sit on this object or elsewhere under the same root, so the search widens to the
// whole rig. It may still find none, and the methods below test m_agent before using it.
void kx_AIShooterHealth::Awake() {
    m_agent = Object().GetComponent<BotAgent>();
    if (!m_agent) m_agent = GetTransform().Root().Object().GetComponentInChildren<BotAgent>(true);
    ArmHitZones();
    if (platform::NetworkView* view = photonView()) RegisterRpcs(*view);
    if (platform::NetworkClient* client = Client()) {
        m_playerEntered = {client->OnPlayerEnteredRoom,
                           [this](const platform::NetPlayer& player) { OnPlayerEntered(player); }};
    }
}

void kx_AIShooterHealth::ArmHitZones() {
    // The rig is shared with the players, whose zones answer to the player's damage manager; a
    // bot's zones are tagged for bots and pass their hits to this health.
    for (platform::Collider* zone : Object().GetComponentsInChildren<platform::Collider>(true)) {
        platform::SceneObject& bone = zone->Object();
        // Zones already tagged "AI" pass too, so a rig that was prepared for bots still gets its
        // box linked to this health.
        if (!bone.CompareTag(kx_BodyPartManager::HitBoxTag) && !bone.CompareTag("AI")) continue;
        bone.SetTag("AI");
        kx_AIHitBox* box = bone.GetComponent<kx_AIHitBox>();
        // An existing box is reused, which keeps a bone at one box and keeps the isHead it was set
        // up with.
        if (!box) box = &bone.AddComponent<kx_AIHitBox>();
        box->AI = this;
        // A zone counts as the head if it was marked so beforehand or if its bone is named "Head";
        // the flag is only ever raised here, not cleared.
        box->isHead = box->isHead || bone.Name() == "Head";
    }
}

// A hit is reported by whichever client scored it, so "RpcDoDamage" accepts any sender and has to
// judge the content itself. The other two carry decisions of the master and are refused from
// others by the registration.
void kx_AIShooterHealth::RegisterRpcs(platform::NetworkView& view) {
    view.RegisterRpc(*this, "RpcDoDamage", RpcSender::Anyone,
                     [this](std::int32_t damage, const std::string& wn, glm::vec3 direction,
                            std::int32_t viewID, bool fromBot, bool ishead, const RpcInfo& info) {
                         RpcDoDamage(damage, wn, direction, viewID, fromBot, ishead, info);
                     });
    view.RegisterRpc(*this, "RpcSync", RpcSender::MasterClient,
                     [this](std::int32_t health, const RpcInfo& info) { RpcSync(health, info); });
    view.RegisterRpc(*this, "DestroyRpc", RpcSender::MasterClient,
                     [this](glm::vec3 position) { DestroyRpc(position); });
}

// The marker is cut off, so the name stays the same before and after Die renames the object: "Bot
// 3 (die)" has 11 characters, loses 6 and gives "Bot 3". CreditBotKill and KeepBooks rely on that
// when they look up records.
std::string kx_AIShooterHealth::BotName() const {
    if (const BotAgent* agent = m_agent.Get(); agent && !agent->AIName.empty()) return agent->AIName;
    std::string name = Object().Name();
    if (HasDeathMarker(name)) name.resize(name.size() - kDeathMarker.size());
    return name;
}

// Changes no health itself, not even on the calling copy: the request goes to all clients, the
// caller included, and each applies it in RpcDoDamage. `team` is used only for the check here and
// is not sent.
void kx_AIShooterHealth::DoDamage(int damage, const std::string& wn, const glm::vec3& direction, int vi,
                                  bool fromBot, Team team, bool ishead) {
    if (m_dead) return;
    const BotAgent* agent = m_agent.Get();
    // Bots take no damage from their own team in team deathmatch, whatever friendly fire says.
    if (agent && GetGameMode() == GameMode::TDM && team == agent->AITeam) return;
    if (platform::NetworkView* view = photonView())
        view->Rpc("RpcDoDamage", RpcTarget::All, {damage, wn, direction, vi, fromBot, ishead});
}

// Tests run from the cheapest fact to the most specific: the sender is in the room, a bot's hit
// comes from the master, a player's hit comes from a character that player owns, and the amount
// fits the weapon. A bot's hit is accepted after the second test, without a look at weapon or
// amount.
std::optional<std::string> kx_AIShooterHealth::DamageRejection(int damage, const std::string& wn, int viewID,
                                                               bool fromBot, bool ishead,
                                                               const RpcInfo& info) const {
    const platform::NetworkClient* client = Client();
    const platform::NetRoom* room = client ? client->Room() : nullptr;
    if (!room || !info.SenderPlayer) return "the sender is not in the room";
    // Only the master fires for bots.
    if (fromBot)
        return room->MasterClientId == info.Sender
                   ? std::nullopt
                   : std::optional<std::string>("a bot's hit not from the master");
    // Ownership alone is not enough, because the view could be some other object of the sender. It
    // must also carry a player's damage manager, so the hit is tied to a character.
    const platform::NetworkView* attacker = client->FindView(viewID);
    if (!attacker || attacker->OwnerActor() != info.Sender ||
        !attacker->Object().GetComponentInChildren<kx_PlayerDamageManager>(true))
        return fmt::format("view {} is not the sender's own character", viewID);
    const BotAgent* agent = m_agent.Get();
    // The message carries no team, so the side is taken from the sender's player entry and the
    // mode from the room.
    if (agent && MatchRoom::RoomMode() == GameMode::TDM && GetTeamEnum(info.SenderPlayer) == agent->AITeam)
        return "a team mate of the bot";
    const std::optional<int> most = LargestPlayerHit(wn, ishead);
    if (!most) return fmt::format("\"{}\" is no weapon", wn);
    // Zero is allowed and so is the exact maximum: for a weapon listed with Damage 30, a body hit
    // of 30 passes and 31 is refused.
    if (damage < 0 || damage > *most) return fmt::format("{} is more than {} does in one hit", damage, wn);
    return std::nullopt;
}

// None means the name is unknown and the hit is refused. A blast with no grenade in the catalogue
// gives 0 instead, so only a hit of zero damage would pass.
std::optional<int> kx_AIShooterHealth::LargestPlayerHit(const std::string& wn, bool ishead) {
    const kx_GameData* data = kx_GameData::Instance();
    if (!data) return std::nullopt;
    // Blasts and fires are thrown weapons: the strongest of those bounds them.
    if (wn == "[Explode]" || wn == "[Burn]") {
        int most = 0;
        for (const kx_GunInfo& gun : data->AllWeapons) {
            if (gun.Type == GunType::Grenade) most = std::max(most, gun.Damage);
        }
        return most;
    }
    const int id = data->GetWeaponID(wn);
    if (id < 0) return std::nullopt;
    const int damage = data->AllWeapons[static_cast<std::size_t>(id)].Damage;
    // A head zone can deal its own fixed damage, so the larger of that and the weapon's damage is
    // the limit.
    return ishead ? std::max(damage, kx_AIHitBox::kHeadDamage) : damage;
}

// Runs on each client that receives the hit, the sender's too. Every copy subtracts the same
// amount, while the branches on master and on the local view pick the one client that reacts
// further.
void kx_AIShooterHealth::RpcDoDamage(int damage, const std::string& wn, const glm::vec3& direction,
                                     int viewID, bool fromBot, bool ishead, const RpcInfo& info) {
    if (m_dead) return;
    // The plain range comes first because DamageRejection does not look at the amount of a bot's
    // hit; without it such a hit could be of any size, and a negative one would add health.
    std::optional<std::string> reason = damage < 0 || damage > kMaxDamage
                                            ? std::optional<std::string>(fmt::format("damage {}", damage))
                                            : DamageRejection(damage, wn, viewID, fromBot, ishead, info);
    if (reason) {
        platform::LogWarning("\"RpcDoDamage\" from actor {} on {} dropped: {}", info.Sender, Object().Name(),
                             *reason);
        return;
    }
    BotAgent* agent = m_agent.Get();
    Health -= damage;
    // A hit from a different attacker than last time clears the flag, so the comparison must come
    // before LastActorEnemy is overwritten.
    if (agent && LastActorEnemy != viewID) agent->personal = false;
    LastActorEnemy = viewID;
    const bool master = Client() && Client()->IsMasterClient();
    if (agent && master) agent->OnGetHit(direction);
    // Only the client whose own character is credited shows the hit mark, and a hit made by a bot
    // shows none.
    if (viewID == kx_GameManager::m_view.Get(GetRuntime()) && !fromBot)
        PlayerDamageHud::Of(GetRuntime()).OnHit();
    // One point left is still alive: 30 health and 29 damage leaves 1 and the bot goes on, while
    // 30 damage leads to Die.
    if (Health >= 1) {
        if (agent) agent->PlayHitReaction();
        return TakeAttacker(viewID);
    }
    Die(wn, viewID, fromBot, ishead, direction);
}

// Gives the bot a target if it has none, or swaps to the attacker if that one is clearly closer.
// An attacker whose view no longer exists changes nothing.
void kx_AIShooterHealth::TakeAttacker(int viewID) {
    BotAgent* agent = m_agent.Get();
    const platform::NetworkClient* client = Client();
    if (!agent || !client) return;
    const platform::NetworkView* view = client->FindView(viewID);
    if (!view) return;
    platform::SceneObject& attacker = view->Object();
    const glm::vec3 here = GetTransform().Position();
    // The margin keeps the bot from flipping between two enemies at similar range. With the target
    // 20 away, an attacker at 12 wins since 12 + 7 is under 20, but one at 13 does not.
    const bool nearer =
        agent->Target && glm::distance(here, attacker.GetTransform().Position()) + kRetargetMargin <
                             glm::distance(here, agent->Target->GetTransform().Position());
    if (!agent->Target || nearer) agent->SetTarget(attacker, true);
}

// m_dead is set before the rest so that any hit or burn tick arriving from here on is dropped. The
// name is taken before the object is renamed, and the marker is in place before the master starts
// its bookkeeping.
void kx_AIShooterHealth::Die(const std::string& wn, int viewID, bool fromBot, bool ishead,
                             const glm::vec3& direction) {
    m_dead = true;
    CancelRepetingDamage();
    const std::string name = BotName();
    if (BotAgent* agent = m_agent.Get()) agent->OnDeath();
    if (viewID == kx_GameManager::m_view.Get(GetRuntime()) && !fromBot) CreditLocalKill(wn, ishead);
    const bool master = Client() && Client()->IsMasterClient();
    if (master && fromBot) CreditBotKill(wn, viewID);
    Object().SetName(name + std::string(kDeathMarker));
    if (master) KeepBooks(direction);
}

// Runs on the killer's own client only. The score is summed from the kill reward and, for a
// headshot, its bonus, and is posted once at the end; without game data both count as 0.
void kx_AIShooterHealth::CreditLocalKill(const std::string& wn, bool ishead) {
    const platform::NetPlayer* local = Client() ? Client()->LocalPlayer() : nullptr;
    if (!local) return;
    const kx_GameData* data = kx_GameData::Instance();
    const std::string localName = LocalName();
    kx_EventHandler::KillEvent(localName, BotName(), wn, myTeam().value_or(""), 5, 20);
    PlayerProperties::PostKill(*local, 1);
    int score = data ? data->ScoreReward.ScorePerKill : 0;
    if (ishead) {
        if (kx_GameManager* manager = kx_GameManager::Instance()) manager->Headshots += 1;
        if (data) score += data->ScoreReward.ScorePerHeadShot;
    }
    if (kx_KillNotifierManager* streaks = kx_KillNotifierUtils::GetManager())
        streaks->NewKill(ishead);
    else
        platform::LogWarning("Kill streak notifier is enabled but not integrate in this scene.");
    kx_EventHandler::OnKillEvent({BotName(), wn, ishead, score});
    PlayerProperties::PostScore(*local, score);
}

// Called only where Client() has proved to be the master, so it is used without a test here.
void kx_AIShooterHealth::CreditBotKill(const std::string& wn, int viewID) {
    kx_AIMananger* manager = kx_AIMananger::Instance();
    const platform::NetworkView* view = Client()->FindView(viewID);
    BotAgent* killer = view ? view->Object().GetComponent<BotAgent>() : nullptr;
    // The killer may have died meanwhile, or even been replaced by its respawn: the kill is
    // still its own, under its record's name rather than its marked object name.
    std::string killerName = killer && !killer->AIName.empty() ? killer->AIName
                             : manager                         ? manager->BotNameOfView(viewID)
                                                               : std::string();
    if (killerName.empty()) killerName = view ? view->Object().Name() : "Unknown";
    // A name with neither a live view nor a record, such as "Unknown", gets no kill counted,
    // although the kill is still announced below.
    if (manager && (view || manager->FindStats(killerName))) manager->SetBotKill(killerName);
    const BotAgent* self = m_agent.Get();
    kx_EventHandler::KillEvent(killerName, BotName(), wn,
                               PlayerProperties::GetTeamName(self ? self->AITeam : Team::None), 5, 20);
    if (killer)
        killer->KillTheTarget();
    else
        platform::LogInfo("Bot can't be found");
}

// Master only, like CreditBotKill. The records and the team score are settled before "DestroyRpc"
// goes out.
void kx_AIShooterHealth::KeepBooks(const glm::vec3& direction) {
    kx_AIMananger* manager = kx_AIMananger::Instance();
    BotAgent* agent = m_agent.Get();
    const Team team = agent ? agent->AITeam : Team::None;
    if (manager) manager->SetBotDeath(BotName());
    if (GetGameMode() == GameMode::TDM) {
        // The point goes to the side opposite the dead bot: Delta for a Recon bot, Recon for any
        // other team value.
        if (const platform::NetRoom* room = Client()->Room())
            PlayerProperties::SetTeamScore(*room, team == Team::Recon ? Team::Delta : Team::Recon);
        const platform::NetPlayer* local = Client()->LocalPlayer();
        if (local && MatchRoom::PlayerTeam(*local) == team) ShowDeathIcon();
    }
    if (manager && agent) manager->OnBotDeath(*agent, "");
    if (platform::NetworkView* view = photonView())
        view->Rpc("DestroyRpc", RpcTarget::AllBuffered, {direction});
}

void kx_AIShooterHealth::ShowDeathIcon() {
    kx_WorldIcon::ShowDeathMarker(GetTransform(), DeathIcon, 5.0f);
}

// Reached on every client, and by later joiners through the buffer, so it has to handle both a
// copy that already died in Die and one that still believes the bot is alive.
void kx_AIShooterHealth::DestroyRpc(const glm::vec3& position) {
    const bool master = Client() && Client()->IsMasterClient();
    // A client that never saw the death is replaying the call after joining: the body's fall
    // is long over, so only its removal is left.
    if (!m_dead) {
        // Marking the copy dead also blocks a late "RpcSync" from giving it health again.
        m_dead = true;
        if (BotAgent* agent = m_agent.Get()) agent->OnDeath();
        if (!master) GetScene().Destroy(Object());
        return;
    }
    if (kx_AIAnimation* body = Object().GetComponentInChildren<kx_AIAnimation>(true)) {
        body->Ragdolled(position);
    } else if (platform::Ragdoll* rig = Object().GetComponentInChildren<platform::Ragdoll>(true)) {
        // The height is dropped to keep the push level, then the rest is scaled to kRagdollPush:
        // an offset of (3, 2, 4) becomes (3, 0, 4) with length 5 and gives (2.4, 0, 3.2). A zero
        // length gives no push instead of a division by zero.
        glm::vec3 away = rig->GetTransform().Position() - position;
        away.y = 0.0f;
        const float length = glm::length(away);
        rig->Activate(length > 0.0f ? away / length * kRagdollPush : glm::vec3(0.0f));
    }
    // The master's respawn takes the object away, with its buffered calls.
    if (!master) After(kBodyRemovalDelay, [this] { GetScene().Destroy(Object()); });
}

// A health below 1 is refused because a sync must not kill: a copy dies only through Die or
// DestroyRpc, which also stop the agent.
void kx_AIShooterHealth::RpcSync(int health, const RpcInfo& info) {
    if (m_dead || health < 1 || health > kMaxDamage) {
        platform::LogWarning("\"RpcSync\" of {} from actor {} on {} dropped", health, info.Sender,
                             Object().Name());
        return;
    }
    Health = health;
}

// "RpcDoDamage" is not buffered, so a newcomer's copy would start at full health. The master sends
// the present value to that player alone; a dead bot needs none, as the buffered "DestroyRpc"
// covers it.
void kx_AIShooterHealth::OnPlayerEntered(const platform::NetPlayer& player) {
    if (m_dead || player.IsLocal || !Client() || !Client()->IsMasterClient()) return;
    if (platform::NetworkView* view = photonView()) view->RpcTo("RpcSync", player.ActorNumber, {Health});
}

// A new burn replaces the running one, so two fires do not add up. Both fields are stored first
// because the immediate tick reads them. With `each` at 1, hits fall at 0, 1, 2 seconds and so on.
void kx_AIShooterHealth::DoRepetingDamage(int damage, float each, std::optional<DamageData> info) {
    m_RepetingDamage = damage;
    RepetingDamageInfo = std::move(info);
    m_burn.Cancel();
    MakeDamageRepeting();
    m_burn = Every(each, each, [this] { MakeDamageRepeting(); });
}

void kx_AIShooterHealth::CancelRepetingDamage() {
    m_burn.Cancel();
}

// The attacker is looked up again at every tick, so the credit follows the thrower's present view
// id rather than the one it had when the fire began.
void kx_AIShooterHealth::MakeDamageRepeting() {
    const DamageData record = RepeatingDamageRecord(RepetingDamageInfo, m_RepetingDamage);
    const Attacker by = BurnAttacker(RepetingDamageInfo);
    DoDamage(static_cast<int>(record.Damage), "[Burn]", record.Direction, by.viewID, by.fromBot, by.team,
             false);
}

// Bots are searched by name before players. A bot is found through its record, so the credit holds
// even when its object is gone, while a player needs a character with a view. If neither is found,
// the local player's view is credited.
kx_AIShooterHealth::Attacker kx_AIShooterHealth::BurnAttacker(const std::optional<DamageData>& info) const {
    const platform::NetworkClient* client = Client();
    const platform::NetPlayer* local = client ? client->LocalPlayer() : nullptr;
    Attacker mine{kx_GameManager::m_view.Get(GetRuntime()), false, GetTeamEnum(local)};
    if (!info || info->From.empty() || !client) return mine;
    // The fire is the thrower's, whoever's client keeps it burning.
    if (const kx_AIMananger* manager = kx_AIMananger::Instance()) {
        if (const BotsStats* bot = manager->FindStats(info->From)) return {bot->ViewID, true, bot->Team};
    }
    for (const platform::NetPlayer* player : client->PlayerList()) {
        if (player->NickName != info->From) continue;
        const platform::SceneObject* avatar = FindTovoPlayer(*player);
        const platform::NetworkView* view = avatar ? GetTovoView(*avatar) : nullptr;
        if (view) return {view->ViewID(), false, GetTeamEnum(player)};
    }
    return mine;
}

}  // namespace skirmish

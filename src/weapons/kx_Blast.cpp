/*
 * Deals an explosion's damage once, at Start, and removes the object later by timer. Players are
 * reached through the room's player list and bots through a physics overlap, both with
 * BlastFalloff for the amount. Whoever spawns the blast must set isNetwork, WeaponID and any bot
 * details before Start runs, because the damage pass reads them there and is not repeated.
 */
#include "weapons/kx_Blast.h"

#include "bots/kx_AIHitBox.h"
#include "bots/kx_AIShooterHealth.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/kx_PlayerDamageManager.h"
#include "weapons/BlastRules.h"

#include <glm/geometric.hpp>

#include <set>

namespace skirmish {

void kx_Blast::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("m_Type", m_Type, {{"Normal", ExplosionType::Normal}, {"Shake", ExplosionType::Shake}});
    fields.Read("explosionDamage", explosionDamage);
    fields.Read("explosionRadius", explosionRadius);
    fields.Read("DisappearIn", DisappearIn);
}

// Marks the blast as a bot's, which changes whose team is spared, the name reported and the damage
// call used on players.
void kx_Blast::AISetUp(int viewID, Team team, const std::string& botName) {
    AIViewID = viewID;
    AITeam = team;
    BotName = botName;
    isFromBot = true;
}

void kx_Blast::Start() {
    if (!isNetwork) {
        DoDamage();
        ApplyShake();
    }
    // The object lives for half of DisappearIn: the default 3.0 gives 1.5 seconds.
    After(DisappearIn * 0.5f, [this] { GetScene().Destroy(Object()); });
}

void kx_Blast::DoDamage() {
    // A Shake blast hurts nobody, but Start still goes on to ApplyShake.
    if (m_Type == ExplosionType::Shake) return;
    const kx_GameData* data = kx_GameData::Instance();
    // Without game data the damage stays on; only an explicit false turns it off.
    if (data && !data->ArriveKitsCauseDamage) return;
    DamagePlayers();
    DamageBots();
}

void kx_Blast::DamagePlayers() {
    platform::NetworkClient* client = Client();
    const platform::NetRoom* room = client ? client->Room() : nullptr;
    if (!room) return;
    const kx_GameData* data = kx_GameData::Instance();
    BlastSource source;
    source.oneTeamMode = isOneTeamMode();
    source.fromBot = isFromBot;
    source.botTeam = AITeam;
    source.localTeam = GetTeamEnum(client->LocalPlayer());
    source.selfGrenadeDamage = !data || data->SelfGrenadeDamage;
    const glm::vec3 centre = GetTransform().Position();
    for (const auto& player : room->Players) {
        platform::SceneObject* avatar = FindTovoPlayer(*player);
        if (!avatar) continue;  // dead or not spawned
        const float distance = glm::distance(centre, avatar->GetTransform().Position());
        // The second test covers a radius of 0, where a player exactly at the centre would pass
        // the first one and be sent a hit of 0 points.
        if (distance > explosionRadius || !(explosionRadius > 0.0f)) continue;
        if (!BlastHurts(source, {player->IsLocal, GetTeamEnum(player.get())})) continue;
        auto* health = avatar->GetTransform().Root().Object().GetComponent<kx_PlayerDamageManager>();
        if (!health) {
            platform::LogError("This Player {} is not found", player->NickName);
            continue;
        }
        DamageData info;
        // Whatever part of the body is nearest, a blast hurts by its fall-off, never as a headshot.
        info.Damage = static_cast<float>(BlastFalloff(explosionDamage, explosionRadius, distance));
        // Despite its name, Direction carries a position: the point the damage came from.
        info.Direction = centre;
        info.From = isFromBot ? BotName : LocalName();
        info.isHeadShot = false;
        info.Cause = isFromBot ? DamageCause::Bot : DamageCause::Explosion;
        info.GunID = WeaponID;
        info.Actor = client->LocalActor();
        // A bot's blast is the master's to judge; the local friendly-fire rule is about players.
        if (isFromBot)
            health->GetBotDamage(info);
        else
            health->GetDamage(info);
    }
}

void kx_Blast::DamageBots() {
    if (!(explosionRadius > 0.0f)) return;
    platform::NetworkClient* client = Client();
    // With no client the local player is null, and GetTeamEnum is asked with that.
    const Team team = isFromBot ? AITeam : GetTeamEnum(client ? client->LocalPlayer() : nullptr);
    const glm::vec3 centre = GetTransform().Position();
    // A bot with several hit colliders in range is still hurt once.
    std::set<const platform::SceneObject*> reached;
    for (platform::Collider* collider :
         platform::PhysicsWorld::Current().OverlapSphere(centre, explosionRadius)) {
        if (!collider->Object().CompareTag("AI")) continue;
        platform::Transform& root = collider->GetTransform().Root();
        if (!reached.insert(&root.Object()).second) continue;
        // Distance is taken to the bot's root, not to the collider found. With damage 50 and
        // radius 50, a root 20 away loses 50 * 30 / 50 = 30 points; a root beyond the radius gives
        // 0 even though a collider overlapped.
        const int damage =
            BlastFalloff(explosionDamage, explosionRadius, glm::distance(centre, root.Position()));
        // The collider may carry the bot's health itself or only a hit box; either one takes the
        // same damage, source position and team.
        if (auto* health = collider->Object().GetComponent<kx_AIShooterHealth>()) {
            health->DoDamage(damage, "[Explode]", centre, AIViewID, isFromBot, team, false);
        } else if (auto* box = collider->Object().GetComponent<kx_AIHitBox>()) {
            box->DoDamage(damage, "[Explode]", centre, AIViewID, isFromBot, team);
        }
    }
}

// Only the local player's view is shaken, and only when that player has an avatar within the
// radius. The edge itself counts as inside, whereas BlastFalloff has already dropped to 0 there.
void kx_Blast::ApplyShake() {
    platform::NetworkClient* client = Client();
    const platform::NetPlayer* local = client ? client->LocalPlayer() : nullptr;
    platform::SceneObject* avatar = local ? FindTovoPlayer(*local) : nullptr;
    if (!avatar) return;
    if (glm::distance(GetTransform().Position(), avatar->GetTransform().Position()) > explosionRadius) return;
    kx_EventHandler::PlayerLocalShakeEvent(0.3f, 1.0f, 0.25f, false);
}

}  // namespace skirmish

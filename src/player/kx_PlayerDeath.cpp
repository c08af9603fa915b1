// Death of an avatar on every copy: the ragdoll, the kill credit on the killer's client, the
// death count, kill camera and respawn on the victim's own.
#include "bots/kx_AIMananger.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_KillCam.h"
#include "hud/kx_KillNotifier.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/CharacterController.h"
#include "player/DamageRules.h"
#include "player/PlayerDamageHud.h"
#include "player/kx_BodyPart.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_WorldIcon.h"
#include "weapons/kx_GunManager.h"

#include <fmt/format.h>

namespace skirmish {

// Runs on each copy that sees the death and splits into the owner's path or the others' at the
// end. The velocity is read before the capsule is switched off, so the ragdoll is given the speed
// the avatar had while still moving; with no capsule it starts from rest. BodyManager may be
// empty, in which case the rest of the death goes on without a ragdoll.
void kx_PlayerDamageManager::Die(const std::string& killer, bool isHeat, DamageCause cause, int gunID,
                                 const glm::vec3& hitPos, platform::ActorNumber sender) {
    dead = true;
    CancelRepetingDamage();
    platform::CharacterController* controller = m_CharacterController.Get();
    const glm::vec3 velocity = controller ? controller->Velocity() : glm::vec3(0.0f);
    if (controller) controller->SetEnabled(false);
    const bool mine = isMine();
    if (kx_BodyPartManager* body = BodyManager.Get()) {
        // The third-person weapon holder arrives with the player sync; until then the body falls
        // empty-handed.
        if (mine)
            body->SetLocalRagdoll(hitPos, nullptr, velocity);
        else
            body->Ragdolled(hitPos, true, velocity);
    }
    // This comes after the ragdoll call, which still finds the children active. Only the direct
    // children are switched off: the avatar object itself stays active, and on the owner's client
    // it is destroyed later by DieAsOwner.
    for (platform::Transform* child : GetTransform().Children()) child->Object().SetActive(false);
    const std::string weapon = WeaponText(kx_GameData::Instance(), cause, gunID);
    // Every copy sees this death; the master keeps the bots' books, so it counts the bot's kill.
    if (cause == DamageCause::Bot && Client() && Client()->IsMasterClient()) {
        if (kx_AIMananger* bots = kx_AIMananger::Instance()) bots->SetBotKill(killer);
    }
    if (mine)
        DieAsOwner(killer, isHeat, cause, gunID, weapon, sender);
    else
        DieAsRemote();
}

// Marks a fallen team mate for the local player. Free-for-all has no sides to mark, and a copy
// without a view or an owner cannot be matched to a team, so both end without a marker.
void kx_PlayerDamageManager::DieAsRemote() {
    if (GetGameMode() == GameMode::FFA) return;
    const platform::NetworkView* view = photonView();
    if (view && view->Owner() && GetTeam(view->Owner()) == myTeam()) ShowDeathIcon();
}

void kx_PlayerDamageManager::ShowDeathIcon() {
    kx_WorldIcon::ShowDeathMarker(GetTransform(), DeathIcon, DeathIconShowTime);
}

// The victim's side of the death. TellKiller sends through this avatar's own network view, so it
// has to run before the destroy at the end. A kill by another player posts no feed line here,
// because the killer's client posts it in AddKill; only self-inflicted deaths and bot kills are
// reported from this side.
void kx_PlayerDamageManager::DieAsOwner(const std::string& killer, bool isHeat, DamageCause cause, int gunID,
                                        const std::string& weapon, platform::ActorNumber sender) {
    AddDeath();
    TellKiller(killer, isHeat, cause, gunID);
    if (kx_BodyPartManager* body = BodyManager.Get()) body->Object().SetName("YOU");
    OpenKillCamera(killer, cause, sender, weapon);
    PlayerDamageHud::Of(GetRuntime()).OnKillCam(true, killer, gunID);
    const std::string localName = LocalName();
    const std::string localTeam = myTeam().value_or("");
    // A death is self-inflicted when the killer's name is the local one. The cause then picks the
    // wording: fall damage gets DeathByFall, any other cause CommittedSuicide. The victim field
    // stays empty because there is no second party.
    if (killer == localName) {
        const std::string_view text =
            cause == DamageCause::FallDamage ? kx_GameTexts::DeathByFall : kx_GameTexts::CommittedSuicide;
        kx_EventHandler::KillEvent(localName, "", std::string(text), localTeam, 5, 20);
    }
    DropHeldWeapon();
    if (cause == DamageCause::Bot)
        kx_EventHandler::KillEvent(killer, Object().Name(), weapon, localTeam, 5, 20);
    // The short delay keeps the avatar in place for 0.15 seconds after the messages above. The
    // client is looked up when the timer fires, so one that has gone by then is simply skipped.
    After(0.15f, [this] {
        if (platform::NetworkClient* client = Client()) client->Destroy(Object());
    });
}

void kx_PlayerDamageManager::TellKiller(const std::string& killer, bool isHeat, DamageCause cause,
                                        int gunID) {
    // A bot's kill is the master's to count; one's own death is no kill.
    if (cause == DamageCause::Bot || killer.empty() || killer == LocalName()) return;
    if (platform::NetworkView* view = photonView())
        view->Rpc("RpcKilledBy", platform::RpcTarget::Others,
                  {killer, isHeat, static_cast<std::int32_t>(cause), gunID});
}

// Arrives on the other clients' copies of the victim, and the name test lets through only a client
// whose local player is the named killer. The cause travels as a plain integer, so it is turned
// back into the enum and checked before anything is counted.
void kx_PlayerDamageManager::RpcKilledBy(const std::string& killer, bool isHeat, int cause, int gunID) {
    if (isMine() || killer != LocalName()) return;
    const std::optional<DamageCause> why = DamageCauseFromInt(cause);
    const kx_GameData* data = kx_GameData::Instance();
    const bool weaponKill = why && (*why == DamageCause::Player || *why == DamageCause::Explosion);
    // The weapon id is checked only for Player and Explosion, and only when the weapon table has
    // entries. An id missing from the table is therefore dropped with cause Player, while the same
    // id passes with a fall, where it names no weapon.
    const bool unknownWeapon = weaponKill && data && !data->AllWeapons.empty() && !data->GetWeapon(gunID);
    if (!why || *why == DamageCause::Bot || unknownWeapon) {
        platform::LogWarning("\"RpcKilledBy\" on {} dropped: cause {} or weapon {} is unknown",
                             Object().Name(), cause, gunID);
        return;
    }
    AddKill(isHeat, WeaponText(data, *why, gunID), gunID);
}

// Only loaded game data with DropGunOnDeath off stops the drop; without game data the weapon is
// still thrown. The search includes inactive children because Die has already switched them off.
void kx_PlayerDamageManager::DropHeldWeapon() {
    const kx_GameData* data = kx_GameData::Instance();
    if (data && !data->DropGunOnDeath) return;
    // The first-person weapons were put away with the body's children; the manager still knows
    // which one was in hand.
    if (kx_GunManager* weapons = Object().GetComponentInChildren<kx_GunManager>(true))
        weapons->ThrwoCurrent(true);
}

// Leaves the owner with a kill camera even when the template fails to load: a bare object at the
// avatar's position and rotation takes its place. Either way a kx_KillCam is added if the object
// has none, so the code below can rely on it.
void kx_PlayerDamageManager::OpenKillCamera(const std::string& killer, DamageCause cause,
                                            platform::ActorNumber sender, const std::string& weapon) {
    kx_BodyPartManager* body = BodyManager.Get();
    const platform::Transform& t = GetTransform();
    platform::Handle<platform::SceneObject> camera;
    if (auto made = GetRuntime().Content().Instantiate(KillCamPrefab, t.Position(), t.Rotation())) {
        camera = made.Value();
    } else {
        platform::LogWarning("Kill camera template \"{}\": {}", KillCamPrefab, made.Error().ToString());
        platform::Scene::BuildScope build(GetScene());
        platform::SceneObject& object = GetScene().CreateObject("KillCamera");
        object.GetTransform().SetPositionAndRotation(t.Position(), t.Rotation());
        camera = object;
    }
    kx_KillCam* follower = camera->GetComponent<kx_KillCam>();
    if (!follower) follower = &camera->AddComponent<kx_KillCam>();
    // The point to fall back on is chosen in steps: the pelvis bone if the body has one, else the
    // body's own transform, else nothing.
    platform::Transform* fallback = body && body->PelvisBone ? &body->PelvisBone->GetTransform()
                                    : body                   ? &body->GetTransform()
                                                             : nullptr;
    follower->SetTarget(sender, cause, killer, fallback, weapon);
    if (body) body->KillCameraCache = camera;
}

// Runs on the killer's client but on its copy of the victim, so Object() names the victim while
// the local player receives the credit.
void kx_PlayerDamageManager::AddKill(bool m_heat, const std::string& m_weapon, int W_id) {
    const platform::NetPlayer* local = Client() ? Client()->LocalPlayer() : nullptr;
    if (!local) return;
    const std::string localName = LocalName();
    const std::string localTeam = myTeam().value_or("");
    const std::string victim = Object().Name();
    if (m_heat) {
        if (kx_GameManager* manager = kx_GameManager::Instance()) manager->Headshots += 1;
        kx_EventHandler::KillEvent(
            localName, victim, fmt::format("{0} [{1}]", m_weapon, kx_GameTexts::HeadShot), localTeam, 6, 30);
    } else {
        // The headshot line passes a fixed 6 in the place where an ordinary kill passes its weapon
        // id.
        kx_EventHandler::KillEvent(
            localName, victim, fmt::format("{0} [{1}]", m_weapon, kx_GameTexts::Killed), localTeam, W_id, 30);
    }
    if (kx_KillNotifierManager* streaks = kx_KillNotifierUtils::GetManager())
        streaks->NewKill(m_heat);
    else
        platform::LogWarning("Kill streak notifier is enabled but not integrate in this scene.");
    PlayerProperties::PostKill(*local, 1);
    const kx_GameData* data = kx_GameData::Instance();
    // With rewards of, say, 100 per kill and 50 per headshot, a headshot scores 150 and a body
    // shot 100. Without game data the score is 0, yet the kill is still announced and counted.
    int score = data ? data->ScoreReward.ScorePerKill : 0;
    if (m_heat && data) score += data->ScoreReward.ScorePerHeadShot;
    kx_EventHandler::OnKillEvent({victim, m_weapon, m_heat, score});
    PlayerProperties::PostScore(*local, score);
    // Only team deathmatch turns a kill into a team point, and only for Delta or Recon; a player
    // on neither side adds nothing.
    if (GetGameMode() != GameMode::TDM) return;
    const Team team = MatchRoom::PlayerTeam(*local);
    const platform::NetRoom* room = Client()->Room();
    if (room && (team == Team::Delta || team == Team::Recon)) PlayerProperties::SetTeamScore(*room, team);
}

// Called only from the owner's path, so the other copies of the same death add nothing to the
// count.
void kx_PlayerDamageManager::AddDeath() {
    if (const platform::NetPlayer* local = Client() ? Client()->LocalPlayer() : nullptr)
        PlayerProperties::PostDeaths(*local, 1);
}

}  // namespace skirmish

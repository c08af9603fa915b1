/*
 * Keeps the copies of other players in step with their owners and presents them to the local
 * viewer. Awake finds the parts on the root, builds the third-person weapons if none were given
 * and registers with the network view; OnEnable subscribes to room and weapon events and starts a
 * timed loop that refreshes name, team and isFriend. OnUpdate then works on remote copies only: it
 * moves body and head towards the received values, feeds the animations, applies the team mate or
 * enemy set-up according to isFriend, and switches the weapon model.
 */
#include "player/kx_PlayerSync.h"

#include "hud/kx_DrawName.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/CharacterController.h"
#include "player/kx_BodyPart.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_NetworkGun.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerDamageManager.h"
#include "view/WeaponModels.h"

#include <glm/common.hpp>

namespace skirmish {

namespace {
// The mini map has no icons yet: said once per client, not for every player.
const platform::RuntimeLocal<bool> g_miniMapWarned;
}  // namespace

void kx_PlayerSync::ReadFields(platform::FieldReader& fields) {
    fields.Read("HeatTarget", HeatTarget);
    fields.Read("SmoothingDelay", SmoothingDelay);
    fields.Read("NetworkGuns", NetworkGuns);
    fields.Read("NetGunsHand", NetGunsHand);
    PositionSettings.Read(fields, "Position");
    RotationSettings.Read(fields, "Rotation");
}

// Falls back to a fresh lookup while m_view is still empty, as it is before Awake has stored it. A
// character without a view counts as local.
bool kx_PlayerSync::isLocal() const {
    const platform::NetworkView* view = m_view ? m_view.Get() : photonView();
    return !view || view->IsMine();
}

void kx_PlayerSync::Awake() {
    kx_Tickable::Awake();
    m_position = PositionSmoother(PositionSettings);
    m_rotation = RotationSmoother(RotationSettings);
    platform::SceneObject& root = Root().Object();
    // Handles that are already set are kept; these lookups only fill the empty ones.
    if (!Controller) Controller.Reset(root.GetComponent<kx_FirstPersonController>());
    if (!PDM) PDM.Reset(root.GetComponent<kx_PlayerDamageManager>());
    if (!m_CController) m_CController.Reset(root.GetComponent<platform::CharacterController>());
    if (!m_PlayerAnimation) m_PlayerAnimation.Reset(root.GetComponentInChildren<kx_PlayerAnimations>(true));
    if (!DrawName) DrawName.Reset(root.GetComponentInChildren<kx_DrawName>(true));
    if (NetworkGuns.empty()) BuildNetworkGuns();
    m_view.Reset(photonView());
    if (platform::NetworkView* view = m_view.Get()) RegisterNetwork(*view);
}

void kx_PlayerSync::OnEnable() {
    kx_Tickable::OnEnable();
    platform::NetworkClient* client = Client();
    if (!client || !isConnected()) {
        // Offline (a practice scene): nothing to keep in step.
        GetScene().Destroy(*this);
        // Only this component is destroyed, not the character. Leaving here means no event is
        // subscribed and no loop is started.
        return;
    }
    // The handlers capture this, so their subscriptions are held in members that OnDisable clears.
    // The reply goes to the newcomer alone, and only from the owner's copy; otherwise each client
    // would send its own.
    m_playerEntered = {client->OnPlayerEnteredRoom, [this](const platform::NetPlayer& player) {
                           // A newcomer learns whether this player's weapons are blocked.
                           if (!isLocal()) return;
                           if (platform::NetworkView* view = photonView())
                               view->RpcTo("RPCSetWBlocked", player.ActorNumber, {isWeaponBlocked});
                       }};
    // The map holds only what changed, so an update without the friendly-fire key leaves the
    // current value alone. A key that cannot be read counts as off.
    m_roomChanged = {client->OnRoomPropertiesUpdate, [this](const platform::PropertyMap& changed) {
                         if (changed.contains(std::string(PropertiesKeys::RoomFriendlyFire)))
                             FrienlyFire =
                                 MatchRoom::RoomBool(PropertiesKeys::RoomFriendlyFire).value_or(false);
                     }};
    // The event is shared by the whole client and reaches remote copies too. Without the isLocal
    // test they would take on the local player's weapon.
    m_changeWeapon = {kx_EventHandler::OnChangeWeapon(), [this](int gunId) {
                          if (isLocal()) CurNetGun = m_ownerWeapon = gunId;
                      }};
    if (isRoomReady()) {
        if (!isLocal() && HeatTarget) HeatTarget->SetActive(true);
        FrienlyFire = MatchRoom::RoomBool(PropertiesKeys::RoomFriendlyFire).value_or(false);
        // The timeline is given the time between two sends: at 20 sends per second, 0.05 seconds.
        m_timeline.Configure(1.0 / client->SendRate(), PositionSettings.includeRoundTripTime);
        if (isLocal()) ShowMiniMapItem(false);
    }
    m_slowLoop = Every(1.0f, 0.0f, [this] { SlowLoop(); });
}

void kx_PlayerSync::OnDisable() {
    kx_Tickable::OnDisable();
    m_slowLoop.Cancel();
    m_playerEntered = {};
    m_roomChanged = {};
    m_changeWeapon = {};
    const kx_GameData* data = kx_GameData::Instance();
    // Weapons made by BuildNetworkGuns share one parent, so switching off the first gun's parent
    // hides the whole set. When guns are not dropped on death they stay visible, and NetGunsRoot
    // picks the right one.
    if (data && data->DropGunOnDeath && !NetworkGuns.empty() && NetworkGuns.front()) {
        if (platform::Transform* root = NetworkGuns.front()->GetTransform().Parent())
            root->Object().SetActive(false);
    }
}

// Name and team are polled here, so a change of either shows at the next pass and not at once.
void kx_PlayerSync::SlowLoop() {
    const platform::NetworkView* view = photonView();
    const platform::NetPlayer* owner = view ? view->Owner() : nullptr;
    if (!owner) return;
    RemotePlayerName = owner->NickName;
    RemoteTeam = GetTeamEnum(owner);
    Root().Object().SetName(RemotePlayerName);
    if (kx_DrawName* tag = DrawName.Get(); tag && tag->m_PlayerName != RemotePlayerName)
        tag->SetName(RemotePlayerName);
    const std::optional<std::string> mine = myTeam();
    // A local player without a team has no friends, which sends the copy down the enemy path in
    // OnUpdate.
    isFriend = mine && TeamFromName(*mine).value_or(Team::All) == RemoteTeam;
}

void kx_PlayerSync::OnUpdate() {
    if (!m_view || isLocal() || !isRoomReady()) return;
    FollowOwner(GetRuntime().DeltaTime());
    if (kx_PlayerAnimations* animation = m_PlayerAnimation.Get()) {
        animation->state = m_state;
        animation->grounded = m_grounded;
        animation->velocity = velocity;
        animation->FPState = FPState;
    }
    // Free-for-all overrides isFriend: there everybody is an enemy, even when two team values
    // happen to be equal. Both set-ups run at each update and undo each other, so a change of team
    // takes effect without a separate step.
    if (GetGameMode() == GameMode::FFA || !isFriend) {
        EnemySetup();
    } else {
        TeamMateSetup();
    }
    // Models switch only when the weapon does.
    if (!isWeaponBlocked && CurNetGun != m_shownWeapon) {
        SelectWeapon(CurNetGun, true);
        m_shownWeapon = CurNetGun;
    }
}

// The body stays where it is until a first network update has arrived. The timeline is advanced
// before it is asked for the render time, and position and rotation share that one time so that
// they belong to the same moment.
void kx_PlayerSync::FollowOwner(float dt) {
    platform::Transform& body = Root();
    if (m_ReceivedNetworkUpdate) {
        m_timeline.Advance(dt);
        const double renderTime = m_timeline.RenderTime(Client()->ServerTime());
        if (PositionSettings.sync)
            body.SetLocalPosition(m_position.Next(body.LocalPosition(), renderTime, dt));
        if (RotationSettings.sync)
            body.SetLocalRotation(m_rotation.Next(body.LocalRotation(), renderTime, dt));
    }
    if (platform::SceneObject* head = HeatTarget.Get()) {
        platform::Transform& t = head->GetTransform();
        // The share of the remaining way is capped at 1. With a SmoothingDelay of 10, a frame of
        // 0.02 seconds covers a fifth of it; a stall of 0.2 seconds would give 2 and throw the
        // head past its target without the cap.
        t.SetPosition(glm::mix(t.Position(), HeadPos, std::min(1.0f, dt * SmoothingDelay)));
        t.SetRotation(HeadRot);
    }
}

// A team mate can be hurt only while friendly fire is on.
void kx_PlayerSync::TeamMateSetup() {
    if (kx_PlayerDamageManager* pdm = PDM.Get()) pdm->SetDamageEnabled(FrienlyFire);
    if (kx_DrawName* tag = DrawName.Get()) tag->ShowFor(true, false);
    // Team mates walk through each other: the capsule and the body's hit boxes let the local
    // player pass.
    if (platform::CharacterController* capsule = m_CController.Get(); capsule && capsule->Enabled())
        capsule->SetEnabled(false);
    if (!SendInfo) IgnoreLocalPlayer();
    ShowMiniMapItem(true);
}

// TeamMateSetup calls this at each update until it succeeds, because the local player may not have
// spawned yet. SendInfo is set only after the colliders have been told to ignore each other, which
// ends the retries.
void kx_PlayerSync::IgnoreLocalPlayer() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::SceneObject* local = manager ? manager->OurPlayer.Get() : nullptr;
    auto* capsule = local ? local->GetComponent<platform::CharacterController>() : nullptr;
    auto* body = PDM ? PDM->BodyManager.Get() : nullptr;
    if (!capsule || !body) return;
    body->IgnorePlayerCollider(*capsule);
    SendInfo = true;
}

// Undoes what TeamMateSetup changed on damage and capsule. The mini map flag is raised only while
// the enemy is in one of the two firing states.
void kx_PlayerSync::EnemySetup() {
    if (kx_PlayerDamageManager* pdm = PDM.Get()) pdm->SetDamageEnabled(true);
    if (platform::CharacterController* capsule = m_CController.Get(); capsule && !capsule->Enabled())
        capsule->SetEnabled(true);
    const kx_RoomMenu* menu = kx_RoomMenu::Instance();
    if (kx_DrawName* tag = DrawName.Get()) tag->ShowFor(false, menu && menu->SpectatorMode);
    ShowMiniMapItem(FPState == PlayerFPState::Firing || FPState == PlayerFPState::FireAiming);
}

// Only a change of the flag gets past the first line. The flag is the sole lasting effect besides
// one warning per runtime, whose wording depends on which change came first.
void kx_PlayerSync::ShowMiniMapItem(bool show) {
    if (MiniMapItemVisible == show) return;
    MiniMapItemVisible = show;
    if (bool& warned = g_miniMapWarned.Get(GetRuntime()); !warned) {
        warned = true;
        if (show) {
            platform::LogWarning("There is no item to active.");
        } else {
            platform::LogWarning("There is no item to disable.");
        }
    }
}

// Leaves active just the models whose id matches; an id that no gun has switches them all off.
// CurrenGun and SetUpType are touched only for remote copies and only when the gun differs, so
// repeated calls do not set the same gun up again.
void kx_PlayerSync::SelectWeapon(int targetId, bool remote) {
    for (const auto& handle : NetworkGuns) {
        kx_NetworkGun* gun = handle.Get();
        if (!gun) continue;
        const bool match = gun->GetWeaponID() == targetId;
        if (gun->Object().ActiveSelf() != match) gun->Object().SetActive(match);
        if (match && remote && CurrenGun.Get() != gun) {
            CurrenGun.Reset(gun);
            gun->SetUpType();
        }
    }
}

// When the weapon stays with the body, the right model is selected before the root is handed out.
// The owner's copy needs this most: OnUpdate returns early there and never selects one. Returns
// null if there are no guns.
platform::Transform* kx_PlayerSync::NetGunsRoot() {
    const kx_GameData* data = kx_GameData::Instance();
    if (data && !data->DropGunOnDeath) SelectWeapon(isLocal() ? OwnerWeapon() : CurNetGun, !isLocal());
    if (NetworkGuns.empty() || !NetworkGuns.front()) return nullptr;
    return NetworkGuns.front()->GetTransform().Parent();
}

// Does nothing without a hand to attach to or without game data, which leaves NetworkGuns empty.
void kx_PlayerSync::BuildNetworkGuns() {
    platform::SceneObject* hand = NetGunsHand.Get();
    const kx_GameData* data = kx_GameData::Instance();
    if (!hand || !data) return;
    platform::SceneObject& root = GetScene().CreateObject("NetGuns", &hand->GetTransform());
    root.SetLayer(hand->Layer());
    // One audio source on the root serves all the guns. It is fully positional, so shots are heard
    // from where the player stands.
    auto& source = root.AddComponent<platform::AudioSource>();
    source.spatialBlend = 1.0f;
    source.maxDistance = 60.0f;
    for (int id = 0; id < static_cast<int>(data->AllWeapons.size()); ++id) {
        platform::Handle<platform::SceneObject> model =
            AttachThirdPersonWeapon(root.GetTransform(), data->AllWeapons[id].Name);
        platform::SceneObject* made = model.Get();
        if (!made) continue;
        made->SetActive(false);
        auto& gun = made->AddComponent<kx_NetworkGun>();
        // The id is the index in AllWeapons, not the place in NetworkGuns. If entry 1 of 0 to 3
        // has no model, the list holds ids 0, 2 and 3, so guns have to be found by WeaponID and
        // not by position.
        gun.WeaponID = id;
        gun.Source.Reset(&source);
        if (platform::Transform* muzzle = made->GetTransform().Find("Muzzle"))
            gun.MuzzlePoint.Reset(&muzzle->Object());
        if (platform::Transform* left = made->GetTransform().Find("LeftHand"))
            gun.LeftHandPosition.Reset(&left->Object());
        if (made->GetTransform().ChildCount() > 0)
            gun.DesactiveOnOffAmmo.Reset(&made->GetTransform().Child(0)->Object());
        NetworkGuns.emplace_back(gun);
    }
}

void kx_PlayerSync::SetNetworkWeapon(GunType type) {
    if (kx_PlayerAnimations* animation = m_PlayerAnimation.Get()) animation->SetNetworkWeapon(type);
}

// Both speeds go to the position smoother, the turn speed included; the rotation smoother gets
// neither.
void kx_PlayerSync::SetSynchronizedValues(const glm::vec3& speed, float turnSpeed) {
    m_position.SyncedSpeed = speed;
    m_position.SyncedTurnSpeed = turnSpeed;
}

}  // namespace skirmish

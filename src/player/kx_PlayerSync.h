#pragma once
// A player's network side on every copy. The owner streams its body, aim and weapon state
// and sends its shots and throws; every other copy draws the body a little in the past from
// the updates it has, replays the shots on the third-person weapon, and decides whether this
// player is a team mate (passes through, damage only with friendly fire) or an enemy.
#include "match/MatchTypes.h"
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/net/NetworkView.h"
#include "player/RemoteSmoothing.h"
#include "player/kx_SyncWeapon.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class CharacterController;
}

class kx_BodyPartManager;
class kx_DrawName;
class kx_FirstPersonController;
class kx_NetworkGun;
class kx_PlayerAnimations;
class kx_PlayerDamageManager;

class kx_PlayerSync : public kx_Tickable, public WeaponSyncTarget {
public:
    Team RemoteTeam = Team::All;
    PlayerFPState FPState = PlayerFPState::Idle;
    platform::Handle<platform::SceneObject> HeatTarget;
    float SmoothingDelay = 8.0f;
    std::vector<platform::Handle<kx_NetworkGun>> NetworkGuns;
    // Where the third-person models of the catalogue's weapons are made when the template
    // lists none: the right-hand bone of the body.
    platform::Handle<platform::SceneObject> NetGunsHand;
    PositionSyncSettings PositionSettings;
    RotationSyncSettings RotationSettings;
    bool m_ReceivedNetworkUpdate = false;

    platform::Handle<kx_PlayerAnimations> m_PlayerAnimation;
    platform::Handle<kx_FirstPersonController> Controller;
    platform::Handle<kx_PlayerDamageManager> PDM;
    platform::Handle<platform::CharacterController> m_CController;
    platform::Handle<kx_NetworkGun> CurrenGun;
    bool FrienlyFire = false;
    bool SendInfo = false;
    bool isFriend = false;
    bool isWeaponBlocked = false;
    glm::vec3 HeadPos{0.0f};
    glm::quat HeadRot{1.0f, 0.0f, 0.0f, 0.0f};
    int m_state = 0;
    bool m_grounded = false;
    int CurNetGun = -1;
    glm::vec3 velocity{0.0f};
    std::string RemotePlayerName;
    // The floating name tag over this body; the local player's own stays hidden.
    platform::Handle<kx_DrawName> DrawName;
    // The minimap marker as this client shows it.
    bool MiniMapItemVisible = true;

    // WeaponSyncTarget: the owner's weapons report here.
    void IsFire(GunType type, const glm::vec3& hitPosition) override;
    void IsFireGrenade(float spread, const glm::vec3& position, const glm::quat& rotation,
                       const glm::vec3& angular) override;
    void SetActiveGrenade(bool active) override;
    void SetWeaponBlocked(bool isBlocked) override;
    void SetFPState(PlayerFPState state) override { FPState = state; }

    void SetNetworkWeapon(GunType type);
    void SetSynchronizedValues(const glm::vec3& speed, float turnSpeed);
    // The parent of the third-person weapons (after showing the owner's weapon when dropped
    // guns are off).
    platform::Transform* NetGunsRoot();
    bool isLocal() const;
    // How far behind the owner this copy is drawn, in seconds.
    double RenderDelay() const { return m_timeline.Delay(); }

    void ReadFields(platform::FieldReader& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void RegisterNetwork(platform::NetworkView& view);
    int OwnerWeapon() const;
    void WriteStream(platform::VariantArray& out);
    void ReadStream(const platform::VariantArray& in, const platform::StreamInfo& info);
    bool ReadGeneric(const platform::VariantArray& in, double sentTime);
    void Apply(const glm::vec3& position, const glm::quat& rotation, double sentTime);
    void SlowLoop();
    void FollowOwner(float dt);
    void TeamMateSetup();
    void EnemySetup();
    void ShowMiniMapItem(bool show);
    void SelectWeapon(int targetId, bool remote);
    void BuildNetworkGuns();
    void FireSync(int type, const glm::vec3& hit);
    void FireGrenadeRpc(float spread, const glm::vec3& position, const glm::quat& rotation,
                        const glm::vec3& angular);
    void SyncOffAmmoGrenade(bool active);
    void RPCSetWBlocked(bool isBlocked);
    void SendToOthers(const char* name, platform::VariantArray args);
    void IgnoreLocalPlayer();

    static constexpr int kNoModel = -2;

    platform::Handle<platform::NetworkView> m_view;
    int m_shownWeapon = kNoModel;
    PositionSmoother m_position;
    RotationSmoother m_rotation;
    RemoteTimeline m_timeline;
    int m_ownerWeapon = -1;
    platform::SequenceHandle m_slowLoop;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
    platform::Subscription<int> m_changeWeapon;
    platform::Subscription<const platform::PropertyMap&> m_roomChanged;
};

}  // namespace skirmish

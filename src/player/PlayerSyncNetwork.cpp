// The player's stream and remote calls: what the owner writes at each send and sends with
// each shot, and how the other copies check and take it.
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/CompactState.h"
#include "platform/net/NetworkClient.h"
#include "player/kx_FirstPersonController.h"
#include "player/kx_NetworkGun.h"
#include "player/kx_PlayerAnimations.h"
#include "player/kx_PlayerSync.h"
#include "weapons/kx_Gun.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;
using platform::Variant;
using platform::VariantArray;

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A rotation from the network: finite and of about unit length, returned normalised.
std::optional<glm::quat> UnitRotation(const glm::quat& q) {
    // This has to precede the length test: comparisons with NaN are false, so a NaN length would
    // pass both bounds.
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return std::nullopt;
    const float length = glm::length(q);
    // The lower bound turns away the zero quaternion, so the division below has no zero divisor.
    // The upper one also catches finite components so large that their length overflows to
    // infinity.
    if (length < 0.5f || length > 1.5f) return std::nullopt;
    // For example, (0, 0, 0, 0.8) has length 0.8 and comes back as (0, 0, 0, 1).
    return q / length;
}

// Reads the values of a generic update in order; stops at the first of another type.
class ValueCursor {
public:
    // The cursor keeps a reference, so the array must outlive it.
    explicit ValueCursor(const VariantArray& values) : m_values(values) {}
    template <typename T>
    bool Next(T& out) {
        // A failure is sticky: after one mismatch or a read past the end, later calls fail too and
        // leave their outputs untouched.
        if (m_failed || m_at >= m_values.size()) return Fail();
        const T* value = m_values[m_at].TryGet<T>();
        if (!value) return Fail();
        out = *value;
        ++m_at;
        return true;
    }
    // Values left over count as a misfit, so an update with extra entries is refused as well.
    bool Complete() const { return !m_failed && m_at == m_values.size(); }

private:
    bool Fail() {
        m_failed = true;
        return false;
    }
    const VariantArray& m_values;
    std::size_t m_at = 0;
    bool m_failed = false;
};

}  // namespace

void kx_PlayerSync::RegisterNetwork(platform::NetworkView& view) {
    // The callbacks capture this, so the view must not run them once the component is gone.
    view.ObserveValues(
        *this, [this](VariantArray& out) { WriteStream(out); },
        [this](const VariantArray& in, const platform::StreamInfo& info) { ReadStream(in, info); });
    // Only the avatar's owner speaks for its weapons; the gate drops anyone else's claim.
    view.RegisterRpc(*this, "FireSync", RpcSender::Owner,
                     [this](int type, glm::vec3 hit) { FireSync(type, hit); });
    // The name and the order of the parameters must match what IsFireGrenade passes to
    // SendToOthers; the same pairing holds for the other calls registered here.
    view.RegisterRpc(*this, "FireGrenadeRpc", RpcSender::Owner,
                     [this](float spread, glm::vec3 position, glm::quat rotation, glm::vec3 angular) {
                         FireGrenadeRpc(spread, position, rotation, angular);
                     });
    view.RegisterRpc(*this, "SyncOffAmmoGrenade", RpcSender::Owner,
                     [this](bool active) { SyncOffAmmoGrenade(active); });
    view.RegisterRpc(*this, "RPCSetWBlocked", RpcSender::Owner,
                     [this](bool isBlocked) { RPCSetWBlocked(isBlocked); });
}

// Returns the announced weapon when there is one, else the id of the gun found among the children,
// else -1, which ReadStream accepts as no weapon.
int kx_PlayerSync::OwnerWeapon() const {
    if (m_ownerWeapon >= 0) return m_ownerWeapon;
    // Before any weapon change is announced, the gun in hand is the current one.
    const kx_Gun* inHand = Root().Object().GetComponentInChildren<kx_Gun>();
    return inHand ? inHand->GunID : -1;
}

void kx_PlayerSync::WriteStream(VariantArray& out) {
    const platform::Transform& body = Root();
    const kx_FirstPersonController* controller = Controller.Get();
    platform::PlayerStreamState state;
    state.position = body.LocalPosition();
    state.rotation = body.LocalRotation();
    // Without a head object the head fields keep the defaults of the stream state.
    if (const platform::SceneObject* head = HeatTarget.Get()) {
        state.headPosition = head->GetTransform().Position();
        state.headRotation = head->GetTransform().Rotation();
    }
    // With no controller the body is sent as idle, not grounded and at rest.
    state.state = static_cast<int>(controller ? controller->State : PlayerState::Idle);
    state.grounded = controller && controller->isGrounded();
    state.weaponId = OwnerWeapon();
    state.fpState = static_cast<int>(FPState);
    state.velocity = controller ? controller->Velocity : glm::vec3(0.0f);
    // The compact form holds the usual update; settings that stream more, or values it cannot
    // carry exactly, go in the generic form.
    if (PositionSettings.sync && RotationSettings.sync && !PositionSettings.StreamsSynchronizedValues()) {
        // An empty result means the state does not fit the compact form, and control falls through
        // to the generic one.
        if (auto bytes = platform::EncodePlayerState(state)) {
            out.emplace_back(std::move(*bytes));
            return;
        }
    }
    // From here the order is a contract with ReadStream, which takes the values back in the same
    // sequence under the same settings. Sender and receiver therefore need equal sync settings, or
    // the types or the count will not match.
    if (PositionSettings.sync) out.emplace_back(state.position);
    if (PositionSettings.StreamsSynchronizedValues()) {
        out.emplace_back(m_position.SyncedSpeed);
        out.emplace_back(m_position.SyncedTurnSpeed);
    }
    if (RotationSettings.sync) out.emplace_back(state.rotation);
    out.emplace_back(state.headPosition);
    out.emplace_back(state.headRotation);
    out.emplace_back(state.state);
    out.emplace_back(state.grounded);
    out.emplace_back(state.weaponId);
    out.emplace_back(state.fpState);
    out.emplace_back(state.velocity);
}

// Works in three stages: decode either form into a local state, check the values, then store them.
// Nothing is written to the component before the checks pass, so a dropped update leaves the copy
// on its previous one.
void kx_PlayerSync::ReadStream(const VariantArray& in, const platform::StreamInfo& info) {
    // The owner's own body is the source of the stream and must not be steered by it.
    if (isLocal()) return;
    platform::PlayerStreamState state;
    glm::vec3 speed{0.0f};
    float turn = 0.0f;
    // A single Bytes value marks the compact form. A generic update cannot be taken for it, as it
    // carries at least seven values: head position and rotation, state, grounded, weapon,
    // upper-body state and velocity.
    if (in.size() == 1 && in[0].Is<platform::Bytes>()) {
        auto decoded = platform::DecodePlayerState(*in[0].TryGet<platform::Bytes>());
        if (!decoded) {
            return platform::LogWarning(
                "Dropped a player update of {} from actor {}: the compact state is malformed",
                Object().Name(), info.Sender);
        }
        state = *decoded;
    } else {
        ValueCursor cursor(in);
        // The flag short-circuits the reads, so after the first failure no further value is taken.
        bool ok = true;
        if (PositionSettings.sync) ok = ok && cursor.Next(state.position);
        if (PositionSettings.StreamsSynchronizedValues()) ok = ok && cursor.Next(speed) && cursor.Next(turn);
        if (RotationSettings.sync) ok = ok && cursor.Next(state.rotation);
        ok = ok && cursor.Next(state.headPosition) && cursor.Next(state.headRotation) &&
             cursor.Next(state.state) && cursor.Next(state.grounded) && cursor.Next(state.weaponId) &&
             cursor.Next(state.fpState) && cursor.Next(state.velocity);
        if (!ok || !cursor.Complete()) {
            return platform::LogWarning("Dropped a player update of {} from actor {}: its values do not fit",
                                        Object().Name(), info.Sender);
        }
    }
    // Ranges before use: enums, the weapon id, and numbers a body can have.
    const auto moveState = PlayerStateFromInt(state.state);
    const auto upper = PlayerFPStateFromInt(state.fpState);
    const kx_GameData* data = kx_GameData::Instance();
    // With five weapons the ids 0 to 4 pass, and -1 passes even when there is no game data.
    // Without the data any other id is refused, since it could not be checked against the list.
    const bool weaponKnown =
        state.weaponId == -1 ||
        (data && state.weaponId >= 0 && state.weaponId < static_cast<int>(data->AllWeapons.size()));
    // The normalised results are what gets stored below, not the raw quaternions that arrived.
    const auto rotation = UnitRotation(state.rotation);
    const auto headRotation = UnitRotation(state.headRotation);
    if (!moveState || !upper || !weaponKnown || !rotation || !headRotation || !Finite(state.position) ||
        !Finite(state.headPosition) || !Finite(state.velocity) || !Finite(speed) || !std::isfinite(turn)) {
        return platform::LogWarning("Dropped a player update of {} from actor {}: a value is out of range",
                                    Object().Name(), info.Sender);
    }
    HeadPos = state.headPosition;
    HeadRot = *headRotation;
    m_state = state.state;
    m_grounded = state.grounded;
    CurNetGun = state.weaponId;
    FPState = *upper;
    velocity = state.velocity;
    // The sample carries the streamed speed when the settings send one, else the controller's
    // velocity, and both smoothers receive it under the same sent time.
    const MotionSample sample{info.SentTime, state.position, *rotation,
                              PositionSettings.StreamsSynchronizedValues() ? speed : velocity};
    m_position.Receive(sample);
    m_rotation.Receive(sample);
    // The gap between the sent time and the server time now is the update's age, from which the
    // timeline works out its delay.
    m_timeline.Arrived(info.SentTime, Client()->ServerTime());
    m_ReceivedNetworkUpdate = true;
}

// Without a view or a ready room the call is dropped silently, neither queued nor reported.
void kx_PlayerSync::SendToOthers(const char* name, VariantArray args) {
    if (platform::NetworkView* view = photonView(); view && isRoomReady())
        view->Rpc(name, platform::RpcTarget::Others, std::move(args));
}

void kx_PlayerSync::IsFire(GunType type, const glm::vec3& hitPosition) {
    // The enum travels as a 32-bit integer because the receiving handler takes an int and converts
    // it back with a check.
    SendToOthers("FireSync", {static_cast<std::int32_t>(type), hitPosition});
}

void kx_PlayerSync::IsFireGrenade(float spread, const glm::vec3& position, const glm::quat& rotation,
                                  const glm::vec3& angular) {
    SendToOthers("FireGrenadeRpc", {spread, position, rotation, angular});
}

void kx_PlayerSync::SetActiveGrenade(bool active) {
    SendToOthers("SyncOffAmmoGrenade", {active});
}

void kx_PlayerSync::SetWeaponBlocked(bool isBlocked) {
    // Others does not include the sender, so the flag is set here directly as well as by
    // RPCSetWBlocked on the other copies.
    isWeaponBlocked = isBlocked;
    SendToOthers("RPCSetWBlocked", {isBlocked});
}

void kx_PlayerSync::FireSync(int type, const glm::vec3& hit) {
    kx_NetworkGun* gun = CurrenGun.Get();
    // A hit point with NaN or infinity is dropped before it can reach the gun.
    if (!gun || !Finite(hit)) return;
    kx_PlayerAnimations* animation = m_PlayerAnimation.Get();
    // An unknown number is mapped to Grenade, which has no case here and so ends in the warning.
    // Grenade throws travel by FireGrenadeRpc, because they need a position, rotation and spin.
    switch (GunTypeFromInt(type).value_or(GunType::Grenade)) {
        case GunType::Shotgun:
        case GunType::Sniper:
        case GunType::Burst:
            gun->Fire(hit);
            break;
        case GunType::Machinegun:
            gun->Fire(hit);
            if (animation) animation->PlayFireAnimation(GunType::Machinegun);
            break;
        case GunType::Pistol:
            gun->Fire(hit);
            if (animation) animation->PlayFireAnimation(GunType::Pistol);
            break;
        case GunType::Knife:
            gun->KnifeFire();
            if (animation) animation->PlayFireAnimation(GunType::Knife);
            break;
        default:
            platform::LogWarning("Not defined weapon type to sync bullets.");
    }
}

void kx_PlayerSync::FireGrenadeRpc(float spread, const glm::vec3& position, const glm::quat& rotation,
                                   const glm::vec3& angular) {
    kx_NetworkGun* gun = CurrenGun.Get();
    const auto unit = UnitRotation(rotation);
    // One bad value drops the whole throw, so the gun does not get a partly valid one.
    if (!gun || !unit || !std::isfinite(spread) || !Finite(position) || !Finite(angular)) return;
    gun->GrenadeFire(spread, position, *unit, angular);
}

void kx_PlayerSync::SyncOffAmmoGrenade(bool active) {
    kx_NetworkGun* gun = CurrenGun.Get();
    if (!gun) return platform::LogError("Grenade is not active on TPS Player");
    const kx_GunInfo* info = gun->Info();
    // A gun without info counts as a machine gun, so it fails the grenade test below and is
    // reported instead of being acted on.
    const GunType type = info ? info->Type : GunType::Machinegun;
    if (type != GunType::Grenade) {
        return platform::LogError("Gun type is not grenade, can't desactive it: {}", ToString(type));
    }
    gun->DesactiveGrenade(active);
}

// Blocking hides the network guns and forgets which model was shown. Unblocking clears the flag
// and tells the animations, but does not switch a gun back on here.
void kx_PlayerSync::RPCSetWBlocked(bool isBlocked) {
    isWeaponBlocked = isBlocked;
    if (isBlocked) {
        for (const auto& gun : NetworkGuns) {
            if (gun) gun->Object().SetActive(false);
        }
        // Every gun was just switched off, so the record of the shown model has to be reset to
        // agree.
        m_shownWeapon = kNoModel;
    }
    if (kx_PlayerAnimations* animation = m_PlayerAnimation.Get()) animation->OnWeaponBlock(isBlocked);
}

}  // namespace skirmish

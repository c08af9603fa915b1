/*
 * Sends and answers the room's calls about weapons on the ground. A throw or a pick-up is only
 * announced by the public methods; the change to the scene happens in the handlers, on each client
 * for itself, after the claim has been checked against that client's own scene. Names tie it
 * together: a pick-up is found by its object name, and m_taken keeps the names already gone, so
 * neither a late request nor a repeated drop can bring one back. When a player enters, the master
 * sends both the taken names and the dropped weapons still lying.
 */
#include "weapons/kx_PickGunManager.h"

#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneInstance.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "player/kx_PlayerDamageManager.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;
using platform::RpcTarget;
using platform::VariantArray;

namespace {

const platform::SceneInstance<kx_PickGunManager> g_manager;

// Longest object name a call may carry, and most entries a newcomer is told about.
constexpr std::size_t kMaxNameLength = 128;
// Applies to the taken and the lying list separately, on both ends: SendWorldTo stops filling at
// this size, and SyncPickUps refuses a whole message with a longer list.
constexpr std::size_t kMaxSyncEntries = 512;
// Keeps the number behind the nickname at four digits or fewer, which PrefixFits demands; a wider
// range would make receivers refuse some drops.
constexpr int kPrefixRange = 9999;
// Bounds the search for a free name; when all tries collide, the last one is sent as it is.
constexpr int kNameAttempts = 32;

// All or nothing: the list must have exactly N entries and each must be a 32-bit integer,
// otherwise nothing is returned. A throw carries three values, a pick-up two. The range is left to
// AmmoFits.
template <std::size_t N>
std::optional<std::array<int, N>> ReadAmmo(const VariantArray& values) {
    if (values.size() != N) return std::nullopt;
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::int32_t* v = values[i].TryGet<std::int32_t>();
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

// Both ends are allowed: 0 and 10000 pass, -1 and 10001 do not.
bool AmmoFits(int value) {
    return value >= 0 && value <= kx_PickGunManager::kMaxAmmo;
}

// For log lines only; falls back to the actor number when the call has no player record.
std::string SenderName(const RpcInfo& call) {
    return call.SenderPlayer ? call.SenderPlayer->NickName : fmt::format("actor {}", call.Sender);
}

// A pick-up without a sphere collider counts as having radius 1, so it can still be reached.
float SphereRadius(const kx_GunPickUp& pickup) {
    const platform::SphereCollider* sphere = pickup.SpheCollider.Get();
    return sphere ? sphere->Radius() : 1.0f;
}

}  // namespace

kx_PickGunManager* kx_PickGunManager::Find() {
    return g_manager.Get();
}

void kx_PickGunManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("ForceImpulse", ForceImpulse);
}

// The call names and the parameter order here must match what TrownGun, SendPickUp and SendWorldTo
// send. Without a network view nothing is registered, and those senders return without doing
// anything.
void kx_PickGunManager::Awake() {
    platform::NetworkView* view = photonView();
    if (!view) return platform::LogError("The pick-up manager \"{}\" has no network view", Object().Name());
    view->RegisterRpc(
        *this, "TrowGunRPC", RpcSender::Anyone,
        [this](int id, glm::vec3 point, const std::string& prefix, const VariantArray& info, bool autoDestroy,
               const RpcInfo& call) { TrowGunRPC(id, point, prefix, info, autoDestroy, call); });
    view->RegisterRpc(*this, "PickUp", RpcSender::Anyone,
                      [this](const std::string& name, int id, const VariantArray& info, const RpcInfo& call) {
                          PickUp(name, id, info, call);
                      });
    // Accepted from the master client only, because its content is applied without asking where
    // anybody stands, unlike the two calls above.
    view->RegisterRpc(
        *this, "SyncPickUps", RpcSender::MasterClient,
        [this](const VariantArray& taken, const VariantArray& lying) { SyncPickUps(taken, lying); });
}

void kx_PickGunManager::OnEnable() {
    platform::NetworkClient* client = Client();
    if (!client) return;
    // Each client subscribes, and who is master is asked only when somebody enters, so a change of
    // master needs no new subscription.
    m_playerEntered = {client->OnPlayerEnteredRoom, [this](const platform::NetPlayer& player) {
                           if (platform::NetworkClient* c = Client(); c && c->IsMasterClient())
                               SendWorldTo(player.ActorNumber);
                       }};
}

void kx_PickGunManager::OnDisable() {
    m_playerEntered = {};
}

// Searches the whole scene, not just the manager's children, so pick-ups that were not dropped are
// found too. One already marked for destruction counts as gone.
kx_GunPickUp* kx_PickGunManager::FindPickUp(const std::string& name) const {
    for (kx_GunPickUp* pickup : GetScene().FindObjectsOfType<kx_GunPickUp>(true)) {
        if (!pickup->Object().IsBeingDestroyed() && pickup->Object().Name() == name) return pickup;
    }
    return nullptr;
}

// Creates nothing itself: the drop appears when TrowGunRPC runs, here as on the other clients. An
// unknown weapon id ends the throw silently.
void kx_PickGunManager::TrownGun(int id, const glm::vec3& point, const std::array<int, 2>& info,
                                 bool AutoDestroy) {
    platform::NetworkView* view = photonView();
    if (!view) return;
    const kx_GunInfo* weapon = kx_GameData::FindWeapon(id);
    if (!weapon) return;
    // The third value is this client's view id. Receivers insist that it is an integer but do not
    // use it to find the thrower.
    const VariantArray info3{info[0], info[1], kx_GameManager::m_view.Get()};
    // Every client names the drop alike; a name lying here or taken before would be refused.
    std::string prefix;
    // With template "Rifle", player "Ann" and the number 417, the prefix is "Ann417" and the
    // object is called "RifleAnn417". Only the prefix travels; receivers add the template name
    // from their own catalogue.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        prefix = LocalName() + std::to_string(GetRuntime().Rand().Range(0, kPrefixRange));
        const std::string name = weapon->PickUpPrefab + prefix;
        if (!FindPickUp(name) && !WasTaken(name)) break;
    }
    view->Rpc("TrowGunRPC", RpcTarget::All, {id, point, prefix, info3, AutoDestroy});
}

// Leaves the pick-up lying until the request comes back through the relay. The ammunition sent
// along is range-checked by receivers but not handed to the taker.
void kx_PickGunManager::SendPickUp(const std::string& n, int id, const kx_GunPickUp::m_Info& gp) {
    platform::NetworkView* view = photonView();
    if (!view) return;
    // Not run here at once: this client learns like every other whose request came first.
    view->Rpc("PickUp", RpcTarget::AllViaServer, {n, id, VariantArray{gp.Clips, gp.Bullets}});
}

platform::SceneObject* kx_PickGunManager::SenderAvatar(const RpcInfo& call) const {
    // The character whose view the sender owns, also while it falls; a room object (a bot) is
    // nobody's avatar.
    for (kx_PlayerDamageManager* body : GetScene().FindObjectsOfType<kx_PlayerDamageManager>(true)) {
        const platform::NetworkView* view = body->photonView();
        if (view && !view->IsRoomObject() && view->CreatorActor() == call.Sender) return &body->Object();
    }
    return nullptr;
}

// Ties a drop's name to its sender, so a player cannot name drops after somebody else. For "Ann",
// "Ann417" fits; "Ann" has no number, "Ann12345" has too many digits and "Bob7" has the wrong
// name. A call without a player record never fits.
bool kx_PickGunManager::PrefixFits(const std::string& prefix, const RpcInfo& call) const {
    if (!call.SenderPlayer || !prefix.starts_with(call.SenderPlayer->NickName)) return false;
    const std::string_view number = std::string_view(prefix).substr(call.SenderPlayer->NickName.size());
    return !number.empty() && number.size() <= 4 && std::all_of(number.begin(), number.end(), [](char c) {
        // The cast matters: isdigit is undefined for negative values, which a plain char can hold
        // for non-ASCII bytes.
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// Nothing is created until each check has passed; a failing one logs its reason and leaves the
// scene as it was. Each client decides by its own copy of the thrower's avatar.
void kx_PickGunManager::TrowGunRPC(int id, const glm::vec3& point, const std::string& prefix,
                                   const VariantArray& info, bool AutoDestroy, const RpcInfo& call) {
    auto drop = [&](std::string_view reason) {
        platform::LogWarning("\"TrowGunRPC\" from {} dropped: {}", SenderName(call), reason);
    };
    const kx_GunInfo* weapon = kx_GameData::FindWeapon(id);
    if (!weapon) return drop(fmt::format("no weapon {}", id));
    // Logged as an error rather than dropped with a warning, because the local catalogue is at
    // fault and not the sender.
    if (weapon->PickUpPrefab.empty())
        return platform::LogError("{} cannot be dropped: its catalogue entry has no pick-up template",
                                  weapon->Name);
    const auto ammo = ReadAmmo<3>(info);
    if (!ammo || !AmmoFits((*ammo)[0]) || !AmmoFits((*ammo)[1])) return drop("ammunition out of range");
    if (!PrefixFits(prefix, call)) return drop("the name is not the sender's");
    // The thrower is whoever the relay says sent the call, never the view id it names.
    platform::SceneObject* thrower = SenderAvatar(call);
    if (!thrower) return drop("the sender has no avatar here");
    if (glm::distance(thrower->GetTransform().Position(), point) > kThrowReach)
        return drop("too far from its avatar");
    const std::string name = weapon->PickUpPrefab + prefix;
    // Names have to stay unique, since a pick-up request carries nothing else to find its object
    // by. A name once taken is refused here even though its object is gone.
    if (FindPickUp(name) || WasTaken(name)) return drop(fmt::format("\"{}\" exists already", name));
    CreateDropped(id, point, name, (*ammo)[0], (*ammo)[1], AutoDestroy, thrower);
}

// The caller must have checked that weapon `id` exists, as the entry is used here without a test.
// `thrower` is null for a drop rebuilt from the master's list. Returns null, after logging, when
// the template cannot be created or holds no pick-up.
kx_GunPickUp* kx_PickGunManager::CreateDropped(int id, const glm::vec3& point, const std::string& name,
                                               int clips, int bullets, bool autoDestroy,
                                               platform::SceneObject* thrower) {
    const kx_GunInfo* weapon = kx_GameData::FindWeapon(id);
    auto made = GetRuntime().Content().Instantiate(weapon->PickUpPrefab, point, glm::quat(1, 0, 0, 0));
    if (!made) {
        platform::LogError("Pick-up template \"{}\": {}", weapon->PickUpPrefab, made.Error().ToString());
        return nullptr;
    }
    platform::SceneObject& object = *made.Value();
    kx_GunPickUp* pickup = object.GetComponent<kx_GunPickUp>();
    if (!pickup) {
        platform::LogError("Pick-up template \"{}\" has no kx_GunPickUp", weapon->PickUpPrefab);
        // The instance already stands in the scene, so it has to be removed, or an object nobody
        // can pick up would stay behind.
        GetScene().Destroy(object);
        return nullptr;
    }
    object.SetName(name);
    // SendWorldTo goes through the manager's children to list the dropped weapons; one parented
    // elsewhere would be unknown to newcomers.
    object.GetTransform().SetParent(&GetTransform(), true);
    pickup->Info = {clips, bullets};
    pickup->AutoDestroy = autoDestroy;
    // A fresh throw starts close to the thrower, so the two must not collide before the push
    // carries the weapon forward. A rebuilt drop has no thrower and gets no push: it is already at
    // the place the master reported.
    if (thrower) {
        platform::PhysicsWorld& physics = platform::PhysicsWorld::Current();
        const auto own = object.GetComponentsInChildren<platform::Collider>(true);
        for (platform::Collider* theirs : thrower->GetComponentsInChildren<platform::Collider>(true)) {
            for (platform::Collider* mine : own) physics.IgnoreCollision(*theirs, *mine);
        }
        if (auto* body = object.GetComponent<platform::Rigidbody>())
            body->AddForce(thrower->GetTransform().Forward() * ForceImpulse);
    }
    return pickup;
}

// Checks a request against this client's own copies of the pick-up and the sender's avatar. With a
// sphere of radius 1 the sender may stand up to 1 + 4 = 5 units away.
bool kx_PickGunManager::PlausiblePickUp(const kx_GunPickUp& pickup, int id, const RpcInfo& call) const {
    auto drop = [&](std::string_view reason) {
        platform::LogWarning("\"PickUp\" of \"{}\" from {} dropped: {}", pickup.Object().Name(),
                             SenderName(call), reason);
        return false;
    };
    if (id != pickup.GunID) return drop(fmt::format("it holds weapon {}, not {}", pickup.GunID, id));
    const platform::SceneObject* taker = SenderAvatar(call);
    if (!taker) return drop("the sender has no avatar here");
    const float reach = SphereRadius(pickup) + kPickUpSlack;
    if (glm::distance(taker->GetTransform().Position(), pickup.GetTransform().Position()) > reach)
        return drop("the sender does not stand at it");
    return true;
}

// The claim's form is checked first, then m_taken, and only then the scene. The taken check has to
// precede the search: the winner's object is gone by then, and the loser of an ordinary race would
// be logged as an error about a missing gun.
void kx_PickGunManager::PickUp(const std::string& name, int id, const VariantArray& info,
                               const RpcInfo& call) {
    if (name.size() > kMaxNameLength) {
        return platform::LogWarning("\"PickUp\" from {} dropped: the name is too long", SenderName(call));
    }
    const auto ammo = ReadAmmo<2>(info);
    if (!ammo || !AmmoFits((*ammo)[0]) || !AmmoFits((*ammo)[1])) {
        return platform::LogWarning("\"PickUp\" from {} dropped: ammunition out of range", SenderName(call));
    }
    if (WasTaken(name)) {
        // The other request of a race; the first one in the relay's order has it.
        return platform::LogInfo("\"PickUp\" of \"{}\" from {} came late: it is taken", name,
                                 SenderName(call));
    }
    kx_GunPickUp* pickup = FindPickUp(name);
    if (!pickup) return platform::LogError("This Gun does not exist in this scene");
    // A refused request does not mark the name as taken, so the pick-up stays open to the next
    // one.
    if (!PlausiblePickUp(*pickup, id, call)) return;
    Take(*pickup, call.Sender);
}

// Runs on each client that accepts the request, but only the taker's own client raises the event
// that hands over the weapon. The event refers to the object, so it comes before the destruction.
void kx_PickGunManager::Take(kx_GunPickUp& pickup, platform::ActorNumber taker) {
    m_taken.insert(pickup.Object().Name());
    const platform::NetworkClient* client = Client();
    if (client && taker == client->LocalActor()) {
        // The pick-up's own ammunition, the same on every client; the request's copy is only a claim.
        kx_EventHandler::ePickUpGun({pickup.GunID, pickup.Object(), pickup.Info.Clips, pickup.Info.Bullets});
    }
    GetScene().Destroy(pickup.Object());
}

// Taken names go along so that the newcomer can remove pick-ups its own scene still shows. What
// lies is read from the manager's children, leaving out those being destroyed.
void kx_PickGunManager::SendWorldTo(platform::ActorNumber newcomer) {
    platform::NetworkView* view = photonView();
    if (!view) return;
    VariantArray taken;
    for (const std::string& name : m_taken) {
        if (taken.size() == kMaxSyncEntries) break;
        taken.emplace_back(name);
    }
    VariantArray lying;
    const float now = static_cast<float>(GetRuntime().Time());
    for (platform::Transform* child : GetTransform().Children()) {
        const kx_GunPickUp* pickup = child->Object().GetComponent<kx_GunPickUp>();
        if (!pickup || child->Object().IsBeingDestroyed() || lying.size() == kMaxSyncEntries) continue;
        // Sent as time left, not as a moment on this client's clock: DestroyAt 60 at time 52.5
        // gives 7.5. An overdue drop gives 0, and so does one that does not destroy itself.
        const float life = pickup->AutoDestroy ? std::max(pickup->DestroyAt - now, 0.0f) : 0.0f;
        lying.emplace_back(VariantArray{child->Object().Name(), pickup->GunID, child->Position(),
                                        pickup->Info.Clips, pickup->Info.Bullets, pickup->AutoDestroy, life});
    }
    view->RpcTo("SyncPickUps", newcomer, {taken, lying});
}

// An oversized message is refused whole, while a malformed entry costs only itself. The taken
// names are entered first, so a weapon named in both lists is not created again.
void kx_PickGunManager::SyncPickUps(const VariantArray& taken, const VariantArray& lying) {
    if (taken.size() > kMaxSyncEntries || lying.size() > kMaxSyncEntries) {
        return platform::LogWarning("\"SyncPickUps\" dropped: {} taken and {} lying are too many",
                                    taken.size(), lying.size());
    }
    for (const platform::Variant& entry : taken) {
        const std::string* name = entry.TryGet<std::string>();
        if (!name || name->size() > kMaxNameLength) continue;
        m_taken.insert(*name);
        if (kx_GunPickUp* pickup = FindPickUp(*name)) GetScene().Destroy(pickup->Object());
    }
    for (const platform::Variant& entry : lying) {
        const VariantArray* fields = entry.TryGet<VariantArray>();
        // The seven fields come in the order SendWorldTo packs them: name, weapon id, position,
        // clips, bullets, self-destruction, time left.
        if (!fields || fields->size() != 7) continue;
        const std::string* name = (*fields)[0].TryGet<std::string>();
        const std::int32_t* id = (*fields)[1].TryGet<std::int32_t>();
        const glm::vec3* point = (*fields)[2].TryGet<glm::vec3>();
        const std::int32_t* clips = (*fields)[3].TryGet<std::int32_t>();
        const std::int32_t* bullets = (*fields)[4].TryGet<std::int32_t>();
        const bool* autoDestroy = (*fields)[5].TryGet<bool>();
        const float* life = (*fields)[6].TryGet<float>();
        // The null tests must stay in front: the later conditions read through the same pointers.
        if (!name || !id || !point || !clips || !bullets || !autoDestroy || !life ||
            name->size() > kMaxNameLength || !kx_GameData::FindWeapon(*id) || !AmmoFits(*clips) ||
            !AmmoFits(*bullets)) {
            platform::LogWarning("\"SyncPickUps\": a malformed dropped weapon skipped");
            continue;
        }
        // The drop may already be here through its own TrowGunRPC, and a repeated list must not
        // double it.
        if (WasTaken(*name) || FindPickUp(*name)) continue;
        // The time left is raised to at least 0.1, so a weapon that was just expiring when the
        // list was sent still gets a positive delay.
        if (kx_GunPickUp* pickup = CreateDropped(*id, *point, *name, *clips, *bullets, *autoDestroy, nullptr))
            pickup->DestroyIn = std::max(*life, 0.1f);
    }
}

}  // namespace skirmish

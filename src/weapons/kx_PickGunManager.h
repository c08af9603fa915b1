#pragma once
// One per match scene, on a scene network view: creates dropped weapons on every client and
// carries pick-ups across the room.
//
// Who gets a weapon two players reach together: "PickUp" goes through the relay to every
// client, the sender included, so all clients see the requests in the relay's one order; the
// first request for a pick-up that still lies there wins on every client, and a client takes
// the weapon only when the winning request is its own. A newcomer learns from the master which
// pick-ups are gone and which dropped weapons lie where.
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Variant.h"
#include "weapons/kx_GunPickUp.h"

#include <glm/vec3.hpp>

#include <array>
#include <set>
#include <string>

namespace skirmish::platform {
struct RpcInfo;
}

namespace skirmish {

class kx_GameData;

class kx_PickGunManager : public kx_TovoHelper {
public:
    float ForceImpulse = 350.0f;
    platform::Handle<kx_GunPickUp> LastTrigger;

    // Limits of what a call may claim.
    static constexpr int kMaxAmmo = 10000;
    // How far from its sender's avatar a dropped weapon may appear, and how far a player may
    // stand from a pick-up it takes beyond the pick-up's sphere; copies of an avatar lag behind.
    static constexpr float kThrowReach = 6.0f;
    static constexpr float kPickUpSlack = 4.0f;

    // The manager of the current scene, or none.
    static kx_PickGunManager* Find();

    // Drops weapon `id` at `point` on every client; info = {reserve, magazine}.
    void TrownGun(int id, const glm::vec3& point, const std::array<int, 2>& info, bool AutoDestroy);
    // Asks the room for pick-up `n`.
    void SendPickUp(const std::string& n, int id, const kx_GunPickUp::m_Info& gp);

    // The pick-up named `name` lying in this scene, or none.
    kx_GunPickUp* FindPickUp(const std::string& name) const;
    bool WasTaken(const std::string& name) const { return m_taken.contains(name); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void TrowGunRPC(int id, const glm::vec3& point, const std::string& prefix,
                    const platform::VariantArray& info, bool AutoDestroy, const platform::RpcInfo& call);
    void PickUp(const std::string& name, int id, const platform::VariantArray& info,
                const platform::RpcInfo& call);
    void SyncPickUps(const platform::VariantArray& taken, const platform::VariantArray& lying);
    void SendWorldTo(platform::ActorNumber newcomer);

    platform::SceneObject* SenderAvatar(const platform::RpcInfo& call) const;
    bool PrefixFits(const std::string& prefix, const platform::RpcInfo& call) const;
    bool PlausiblePickUp(const kx_GunPickUp& pickup, int id, const platform::RpcInfo& call) const;
    kx_GunPickUp* CreateDropped(int id, const glm::vec3& point, const std::string& name, int clips,
                                int bullets, bool autoDestroy, platform::SceneObject* thrower);
    void Take(kx_GunPickUp& pickup, platform::ActorNumber taker);

    std::set<std::string> m_taken;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
};

}  // namespace skirmish

/*
 * Applies fire damage to players and bots whose colliders enter a trigger volume, and ends it when
 * they leave or the area is disabled. The trigger callbacks resolve a collider to its health
 * component and count colliders per victim in m_inside, so only the first entry and the last exit
 * have an effect. Victims that burn from a player's fire are also listed in AllHitted and
 * AIHitted, which OnDisable walks to stop their burning. SetInfo has to run before a bot enters,
 * because bots are ignored until the area is marked as caused by a player.
 */
#include "weapons/kx_DamageArea.h"

#include "bots/kx_AIShooterHealth.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkClient.h"
#include "platform/physics/Collider.h"
#include "player/kx_PlayerDamageManager.h"

#include <algorithm>

namespace skirmish {
namespace {

// How often a repeating area burns, in seconds.
constexpr float kBurnPeriod = 1.0f;

// Handles that have gone empty are erased along with the victim's own, so the list does not gather
// dead entries.
template <typename T>
void Forget(std::vector<platform::Handle<T>>& list, const T& victim) {
    std::erase_if(list, [&](const platform::Handle<T>& held) { return !held || held.Get() == &victim; });
}

}  // namespace

void kx_DamageArea::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("m_Type", m_Type, {{"Repeting", AreaType::Repeting}, {"OneTime", AreaType::OneTime}});
    fields.Read("Damage", Damage);
}

void kx_DamageArea::SetInfo(const std::string& from, bool network) {
    isNetwork = network;
    isPlayerCaused = true;
    DamageData info;
    platform::NetworkClient* client = Client();
    // Without a network client the actor is -1.
    info.Actor = client ? client->LocalActor() : -1;
    info.Cause = DamageCause::Player;
    info.From = from;
    cacheInformation = info;
}

// Reuses the record from SetInfo, or creates a default one if there is none. The position is
// written again on every call, and GunID keeps its earlier value when the catalogue has no match.
DamageData& kx_DamageArea::ThrowInformation() {
    if (!cacheInformation) cacheInformation.emplace();
    cacheInformation->Direction = GetTransform().Position();
    // The first weapon of the catalogue has id 0: any id found counts.
    const kx_GameData* data = kx_GameData::Instance();
    const int molotov = data ? data->GetWeaponID("Molotov") : -1;
    if (molotov >= 0) cacheInformation->GunID = molotov;
    return *cacheInformation;
}

void kx_DamageArea::OnTriggerEnter(platform::Collider& other) {
    platform::SceneObject& body = other.Object();
    if (body.CompareTag("Player")) {
        if (auto* health = body.GetComponent<kx_PlayerDamageManager>()) PlayerEnters(*health);
    } else if (body.CompareTag("AI") && !isNetwork && isPlayerCaused) {
        // The search starts at the root, so colliders on different parts of one bot lead to the
        // same health component and share one count.
        if (auto* health = body.GetTransform().Root().Object().GetComponentInChildren<kx_AIShooterHealth>()) {
            BotEnters(*health);
        }
    }
}

void kx_DamageArea::PlayerEnters(kx_PlayerDamageManager& health) {
    // A new key starts at 0. For a victim with two colliders the first entry sees 0 and applies
    // the damage; the second sees 1 and returns.
    if (m_inside[&health]++ > 0) return;
    if (m_Type == AreaType::OneTime) {
        DamageData info;
        info.Damage = static_cast<float>(Damage);
        info.Cause = DamageCause::Fire;
        info.Direction = GetTransform().Position();
        return health.GetDamage(info);
    }
    // Damage from the map itself carries no thrower information.
    if (!isPlayerCaused) return health.DoRepetingDamage(Damage, kBurnPeriod, std::nullopt);
    health.DoRepetingDamage(Damage, kBurnPeriod, ThrowInformation());
    AllHitted.emplace_back(health);
}

void kx_DamageArea::BotEnters(kx_AIShooterHealth& health) {
    if (m_inside[&health]++ > 0) return;
    health.DoRepetingDamage(Damage, kBurnPeriod, ThrowInformation());
    AIHitted.emplace_back(health);
}

void kx_DamageArea::OnTriggerExit(platform::Collider& other) {
    platform::SceneObject& body = other.Object();
    // Returns true only when the victim's last counted collider leaves. From a count of 2, the
    // first exit leaves 1 and returns false, the second reaches 0, erases the entry and returns
    // true. A victim that was never counted also gives false.
    auto leaves = [&](const platform::Component& victim) {
        auto inside = m_inside.find(&victim);
        if (inside == m_inside.end() || --inside->second > 0) return false;
        m_inside.erase(inside);
        return true;
    };
    if (body.CompareTag("Player")) {
        auto* health = body.GetComponent<kx_PlayerDamageManager>();
        // The count is lowered before the type is tested, so one-time areas also forget a victim
        // that has left and can hurt it on its next entry.
        if (!health || !leaves(*health) || m_Type != AreaType::Repeting) return;
        health->CancelRepetingDamage();
        Forget(AllHitted, *health);
    } else if (body.CompareTag("AI") && !isNetwork) {
        auto* health = body.GetTransform().Root().Object().GetComponentInChildren<kx_AIShooterHealth>();
        if (!health || !leaves(*health)) return;
        Forget(AIHitted, *health);
        // Bots stop burning on leaving like players do.
        if (m_Type == AreaType::Repeting) health->CancelRepetingDamage();
    }
}

void kx_DamageArea::OnDisable() {
    cacheInformation.reset();
    // A victim may be gone by now, so each handle is tested before use.
    for (auto& health : AllHitted) {
        if (health) health->CancelRepetingDamage();
    }
    for (auto& health : AIHitted) {
        if (health) health->CancelRepetingDamage();
    }
    AllHitted.clear();
    AIHitted.clear();
    // No exits are counted for a disabled area here, so the counts are dropped and the next entry
    // starts again from 0.
    m_inside.clear();
}

}  // namespace skirmish

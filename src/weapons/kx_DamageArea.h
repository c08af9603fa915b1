#pragma once
// A burning area (a molotov's fire or a hazard of the map): hurts the local player and, on
// the thrower's own copy, bots, once on entry or every second while they stay inside.
#include "match/EventRecords.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Handle.h"
#include "platform/physics/PhysicsTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skirmish {

class kx_PlayerDamageManager;
class kx_AIShooterHealth;

enum class AreaType { Repeting = 0, OneTime = 1 };

class kx_DamageArea : public kx_TovoHelper, public platform::PhysicsListener {
public:
    AreaType m_Type = AreaType::OneTime;
    int Damage = 5;
    bool isPlayerCaused = false;
    std::optional<DamageData> cacheInformation;
    std::vector<platform::Handle<kx_PlayerDamageManager>> AllHitted;
    std::vector<platform::Handle<kx_AIShooterHealth>> AIHitted;
    bool isNetwork = false;

    void SetInfo(const std::string& from, bool isNetwork);
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void PlayerEnters(kx_PlayerDamageManager& health);
    void BotEnters(kx_AIShooterHealth& health);
    DamageData& ThrowInformation();
    // Colliders of each victim inside: one victim burns once, and stops when its last one leaves.
    std::map<const platform::Component*, int> m_inside;
};

}  // namespace skirmish

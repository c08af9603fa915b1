/*
 * Overrides the bot's damage calls so that each one is written down for a test to read and goes no
 * further, never reaching the base class.
 */
#pragma once
// A bot's health that keeps what weapons did to it, for the weapon tests.
#include "bots/kx_AIShooterHealth.h"

#include <optional>
#include <string>
#include <vector>

namespace skirmish::testing {

class RecordingBotHealth : public kx_AIShooterHealth {
public:
    struct Hit {
        int damage;
        std::string weapon;
        bool fromBot;
        Team team;
    };
    // The position, the unnamed number and the last flag are dropped, so tests cannot check them.
    void DoDamage(int damage, const std::string& wn, const glm::vec3&, int, bool fromBot, Team team,
                  bool) override {
        hits.push_back({damage, wn, fromBot, team});
    }
    void DoRepetingDamage(int damage, float each, std::optional<DamageData> info) override {
        burns.push_back({damage, each});
        // Keeps only the latest call's information, while burns keeps every call.
        lastBurn = std::move(info);
    }
    void CancelRepetingDamage() override { ++cancels; }

    struct Burn {
        int damage;
        float each;
    };
    std::vector<Hit> hits;
    std::vector<Burn> burns;
    std::optional<DamageData> lastBurn;
    int cancels = 0;
};

}  // namespace skirmish::testing

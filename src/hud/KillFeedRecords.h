#pragma once
// Records of the kill feed and the kill-streak notices.
#include <glm/vec4.hpp>

#include <string>

namespace skirmish {

// One line of the shared feed, built on the receiving client.
struct KillFeed {
    std::string Killer;
    std::string Killed;
    std::string HowKill;
    bool HeatShot = false;
    int GunID = 0;
    glm::vec4 KillerColor{1.0f};
    glm::vec4 KilledColor{1.0f};
    float TimeToShow = 0.0f;
};

// Streak levels, then the headshot entry. Its index is also the headshot entry's index in the
// catalogue, so the notifier and the catalogue agree on one value.
enum class KillType {
    First = 0,
    Double = 1,
    Multi = 2,
    Rambo = 3,
    Fantastic = 4,
    Godlike = 5,
    AmericanHero = 6,
    HeatShot = 7
};

// One streak notice, also one entry of the catalogue.
struct kx_KillInfo {
    std::string KillName = "First";
    KillType m_Type = KillType::First;
    std::string KillLogo;  // image name
    std::string KillClip;  // sound name
    float TimeToShow = 5.0f;
    bool AlredyShow = false;
};

}  // namespace skirmish

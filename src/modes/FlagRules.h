#pragma once
// The capture-the-flag rules as plain questions on one client's copy of the flags, so that the
// announcing client and every receiver judge a pick-up or a capture the same way.
#include "match/MatchTypes.h"

#include <glm/vec3.hpp>

namespace skirmish::flags {

// A flag comes home when a carrier brings it this close to its own team's flag at home.
inline constexpr float CaptureDistance = 5.0f;
inline constexpr float HomeTolerance = 0.00001f;

bool AtHome(const glm::vec3& position, const glm::vec3& home);

// At home only the other team may take it; away from home anyone may touch it unless it is carried.
bool CanBePickedUpBy(Team flagTeam, bool atHome, bool carried, Team toucher);

// What a receiver knows when a capture is announced for one flag.
struct CaptureClaim {
    Team flagTeam = Team::None;      // the flag being brought home
    bool carried = false;            // this copy has a live carrier
    bool senderOwnsCarrier = false;  // the relay-stamped sender speaks for the carrier's avatar
    Team carrierTeam = Team::None;
    bool ownFlagAtHome = false;      // the carrier's team's flag stands at its home
    float distanceToOwnFlag = 0.0f;  // < 0 when the receiver cannot judge positions
};

enum class CaptureVerdict { Allowed, NotCarried, NotTheCarrier, SameTeam, NoTeam, OwnFlagAway, TooFar };

CaptureVerdict JudgeCapture(const CaptureClaim& claim);
const char* ToString(CaptureVerdict verdict);

}  // namespace skirmish::flags

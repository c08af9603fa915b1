/*
 * Decides from plain values whether a touch or a capture counts, and keeps no state. JudgeCapture
 * stops at the first condition that fails, and ToString words that verdict for the log.
 */
#include "modes/FlagRules.h"

#include <glm/geometric.hpp>

namespace skirmish::flags {

bool AtHome(const glm::vec3& position, const glm::vec3& home) {
    return glm::length(position - home) <= HomeTolerance;
}

// Both teams may touch a dropped flag: kx_FlagInfo::OnPickup sends it home for its own side and
// lets the other side carry it.
bool CanBePickedUpBy(Team flagTeam, bool atHome, bool carried, Team toucher) {
    if (atHome) return toucher != flagTeam;
    return !carried;
}

CaptureVerdict JudgeCapture(const CaptureClaim& claim) {
    if (!claim.carried) return CaptureVerdict::NotCarried;
    if (!claim.senderOwnsCarrier) return CaptureVerdict::NotTheCarrier;
    if (claim.carrierTeam != Team::Delta && claim.carrierTeam != Team::Recon) return CaptureVerdict::NoTeam;
    if (claim.carrierTeam == claim.flagTeam) return CaptureVerdict::SameTeam;
    if (!claim.ownFlagAtHome) return CaptureVerdict::OwnFlagAway;
    // The limit itself is too far: 4.9 passes and 5.0 does not. A negative distance, meaning
    // unknown, passes.
    if (claim.distanceToOwnFlag >= CaptureDistance) return CaptureVerdict::TooFar;
    return CaptureVerdict::Allowed;
}

const char* ToString(CaptureVerdict verdict) {
    switch (verdict) {
        case CaptureVerdict::Allowed:
            return "allowed";
        case CaptureVerdict::NotCarried:
            return "the flag is not carried";
        case CaptureVerdict::NotTheCarrier:
            return "the sender does not carry the flag";
        case CaptureVerdict::SameTeam:
            return "the carrier defends this flag";
        case CaptureVerdict::NoTeam:
            return "the carrier has no team";
        case CaptureVerdict::OwnFlagAway:
            return "the carrier's own flag is not at home";
        case CaptureVerdict::TooFar:
            return "the flag is not at the carrier's home";
    }
    return "unknown";
}

}  // namespace skirmish::flags

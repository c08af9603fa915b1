#pragma once
// Reads the kill feed off a client's HUD, line by line as it appears: what the player of that
// client sees, whoever decided the kill.
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <string>
#include <vector>

namespace skirmish {

struct KillLine {
    std::string killer;
    std::string victim;
    std::string weapon;
    bool headshot = false;

    // "KILLER -> VICTIM [WEAPON]", with " (headshot)" after a headshot.
    std::string Text() const;
};

class KillFeedReader {
public:
    // The kills shown on the current runtime's HUD since the last call, oldest first. Notices
    // in the feed (joins, departures, flags, suicides) name no victim and are left out.
    std::vector<KillLine> NewKills();

private:
    std::vector<platform::Handle<platform::SceneObject>> m_seen;
};

}  // namespace skirmish

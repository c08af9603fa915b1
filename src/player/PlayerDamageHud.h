#pragma once
// What the player's health, damage and death show on the HUD, kept as state the HUD draws:
// the spawn-protection countdown, the hit marker, the kill-camera banner and the fade before a
// respawn. One per runtime; headless, tests read the same state the window shows.
#include "platform/core/Runtime.h"

#include <string>

namespace skirmish {

class PlayerDamageHud {
public:
    static PlayerDamageHud& Of(platform::Runtime& runtime);

    void OnSpawnCount(int seconds) { spawnCount = seconds; }
    // The crosshair's marker: this client's shot landed.
    void OnHit() { ++hits; }
    void OnKillCam(bool active, const std::string& killer, int gunID) {
        killCamActive = active;
        killCamKiller = killer;
        killCamGunID = gunID;
    }
    void FinalFade(bool fadeIn, bool goToLobby, float delay) {
        fading = fadeIn;
        fadeToLobby = goToLobby;
        fadeDelay = delay;
        ++fades;
    }

    int spawnCount = 0;
    int hits = 0;
    bool killCamActive = false;
    std::string killCamKiller;
    int killCamGunID = 0;
    bool fading = false;
    bool fadeToLobby = false;
    float fadeDelay = 0.0f;
    int fades = 0;
};

}  // namespace skirmish

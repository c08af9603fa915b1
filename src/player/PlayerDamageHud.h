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

    // Each also reaches the HUD hub and the crosshair when the scene has them.
    void OnSpawnCount(int seconds);
    // The crosshair's marker: this client's shot landed.
    void OnHit();
    void OnKillCam(bool active, const std::string& killer, int gunID);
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

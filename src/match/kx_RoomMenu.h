#pragma once
// The in-match menu's controller: joining a team (chosen or automatic), class change,
// suicide, pause and scoreboard, team counts and the free-for-all ranking; returns to the
// lobby when this client leaves the room.
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetTypes.h"

#include <SDL2/SDL_keycode.h>

#include <string>
#include <vector>

namespace skirmish {

class kx_UIReferences;

class kx_RoomMenu : public kx_Tickable {
public:
    bool isPlaying = false;
    bool isFinish = false;
    bool SpectatorMode = false;
    bool showMenu = true;
    bool AutoTeamSelection = false;
    bool CanSpawn = false;
    bool AlredyAuto = false;
    GameMode Mode = GameMode::FFA;
    std::vector<const platform::NetPlayer*> FFAPlayerSort;
    std::string PlayerStar;
    SDL_Keycode ScoreboardKey = SDLK_n;
    SDL_Keycode PauseMenuKey = SDLK_ESCAPE;
    SDL_Keycode ChangeClassKey = SDLK_m;
    bool RotateCamera = true;
    float CameraRotationSpeed = 5.0f;
    int WeaponCameraFog = 60;
    // Look sensitivity, and while aiming; set by the settings screens.
    float m_sensitive = 5.0f;
    float SensitivityAim = 2.0f;
    bool m_showbuttons = false;
    bool imv = false;
    bool imh = false;

    // Class for the next spawn; per runtime, reloaded from the preferences at scene start.
    static const platform::RuntimeLocal<skirmish::PlayerClass> PlayerClass;
    // Why the match sent the player back to the lobby (empty: it did not); the lobby tells it
    // once and clears it.
    static const platform::RuntimeLocal<std::string> ReturnReason;

    static kx_RoomMenu* Instance();

    void JoinTeam(int id);
    void AutoTeam();
    void ChangeClass();
    void Suicide();
    void LeftOfRoom();
    void OnSpectator(bool active);
    void OnPause();
    bool isPaused() const;
    bool isMenuOpen() const { return isPaused(); }
    int GetPlayerInDeltaCount() const;
    int GetPlayerInReconCount() const;
    std::vector<const platform::NetPlayer*> GetPlayerList() const;
    const platform::NetPlayer* GetPlayerStar() const;
    // Most kills first; 0 when either player lacks "Kills".
    static int GetSortPlayerByKills(const platform::NetPlayer& a, const platform::NetPlayer& b);
    // The room's players ranked by kills, most first; a missing "Kills" counts as 0 and
    // equal kills keep room order, so the ranking is a strict weak ordering.
    static std::vector<const platform::NetPlayer*> RankByKills(
        std::vector<const platform::NetPlayer*> players);
    void SetIMV(bool value);
    void SetIMH(bool value);
    // The round timer starts a new round: the player chooses a team again.
    void OnNewRound();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Announce(const std::string& text, const std::string& team);
    void TogglePause();
    void ScoreboardControl();
    void ShowScoreboard(bool visible);
    void ShowClassButtonsInPlay(kx_UIReferences& hud, bool show);

    platform::Subscription<> m_pauseButton;
    platform::Subscription<> m_spawned;
    platform::Subscription<> m_died;
    platform::Subscription<> m_touchPause;
    platform::Subscription<> m_leftRoom;
    platform::SequenceHandle m_scoreboardRefresh;
};

}  // namespace skirmish

/*
 * Runs the local player's side of a match: joining a team, pausing, the scoreboard, changing
 * class, suicide and leaving the room. Awake restores stored preferences and prepares the HUD,
 * OnEnable subscribes to spawn, death, touch pause and room-left events, and OnUpdate polls keys
 * and retries the automatic join. Both ways of joining end in kx_GameManager::SpawnPlayer and set
 * isPlaying, which gates the idle camera turn and the class key until OnNewRound clears it. HUD,
 * game data and manager are looked up at each use and may be null. Leaving is asynchronous while
 * connected: LeftOfRoom asks the client, and the OnLeftRoom handler then moves on to the lobby.
 */
#include "match/kx_RoomMenu.h"

#include "hud/WatchCamera.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_UCrosshair.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/MatchSuicide.h"
#include "match/PropertiesKeys.h"
#include "match/TeamPicker.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoundTime.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/UiInput.h"
#include "player/kx_TouchHelper.h"

#include <fmt/format.h>

#include <algorithm>

namespace skirmish {

using platform::NetPlayer;

namespace {

// Set by Awake, or by the first Instance() call if that comes earlier, and cleared in OnDestroy.
// One slot per runtime, so several runtimes in one process do not share a menu.
const platform::RuntimeLocal<platform::Handle<kx_RoomMenu>> g_instance;
constexpr int kAnnounceWeapon = 777;
constexpr int kAnnounceMarker = 30;

// The keys, unless a text field has them: what is typed there is text, not commands.
platform::Input* Keys() {
    platform::Runtime& runtime = platform::Runtime::Current();
    // Callers must handle null, which means either that a text field has the focus or that there
    // is no input system.
    if (const platform::UiInput* ui = runtime.FindSystem<platform::UiInput>(); ui && ui->Focused())
        return nullptr;
    return runtime.FindSystem<platform::Input>();
}

// The configured name, for display only. Code that identifies a team uses ToString(team) or the
// literal "Delta" and "Recon" instead, so renaming a team in the game data does not affect the
// counts.
std::string TeamDisplayName(Team team) {
    const kx_GameData* data = kx_GameData::Instance();
    if (team == Team::Delta) return data ? data->Team1Name : "Delta";
    if (team == Team::Recon) return data ? data->Team2Name : "Recon";
    return "Team";
}

}  // namespace

const platform::RuntimeLocal<skirmish::PlayerClass> kx_RoomMenu::PlayerClass;
// Static per runtime, so the text set just before leaving outlives this menu and the scene change.
const platform::RuntimeLocal<std::string> kx_RoomMenu::ReturnReason;

kx_RoomMenu* kx_RoomMenu::Instance() {
    auto& kept = g_instance.Get();
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_RoomMenu>(true);
    return kept.Get();
}

void kx_RoomMenu::Awake() {
    g_instance.Get() = this;
    // Without a connection the menu stays registered as the instance, but the base Awake and all
    // the setup below are skipped.
    if (!MatchRoom::Client().IsConnected()) return;
    kx_Tickable::Awake();
    Mode = MatchRoom::RoomMode();
    showMenu = true;
    const int stored = platform::Prefs().GetInt(PropertiesKeys::PlayerClassKey(), 0);
    // The range check guards the dereference, as only 1 to 3 are converted. A missing preference
    // reads as 0 and gives Assault, and so does a stray 4.
    PlayerClass.Get() =
        stored >= 1 && stored <= 3 ? *PlayerClassFromInt(stored) : skirmish::PlayerClass::Assault;
    imv = platform::Prefs().GetInt(PropertiesKeys::InvertMouseVertical, 0) == 1;
    imh = platform::Prefs().GetInt(PropertiesKeys::InvertMouseHorizontal, 0) == 1;
    const kx_GameData* data = kx_GameData::Instance();
    const DefaultSettingsData defaults = data ? data->DefaultSettings : DefaultSettingsData{};
    m_sensitive = platform::Prefs().GetFloat(PropertiesKeys::Sensitivity, defaults.DefaultSensitivity);
    SensitivityAim =
        platform::Prefs().GetFloat(PropertiesKeys::SensitivityAim, defaults.DefaultSensitivityAim);
    // The field's current value serves as the default, so it stays as it is when no preference is
    // stored.
    WeaponCameraFog = platform::Prefs().GetInt(PropertiesKeys::WeaponFov, WeaponCameraFog);
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
        kx_UIReferences::Show(hud->PlayerCanvas, false);
        // The join buttons appear only when the player has to choose a team; with automatic
        // selection AutoTeam does the joining.
        kx_UIReferences::Show(hud->JoinBusttons, !AutoTeamSelection);
        hud->OnChangeClass(PlayerClass.Get());
        // Subscribed here and not in OnEnable, so it lasts across disabling and is released in
        // OnDestroy.
        if (hud->PauseButton) m_pauseButton = {hud->PauseButton->onClick, [this] { OnPause(); }};
    }
}

// Opens the gate that AutoTeam waits for. With manual selection or no connection CanSpawn is left
// alone.
void kx_RoomMenu::Start() {
    if (!AutoTeamSelection || !MatchRoom::Client().IsConnected()) return;
    // Team modes give the room a moment to learn everybody's team before choosing.
    if (Mode == GameMode::FFA) {
        CanSpawn = true;
    } else {
        After(3.0f, [this] { CanSpawn = true; });
    }
}

void kx_RoomMenu::OnEnable() {
    kx_Tickable::OnEnable();
    // The handlers look the HUD up when the event arrives, so they hold no pointer to a HUD that
    // may be gone by then.
    m_spawned = {kx_EventHandler::OnLocalPlayerSpawn(), [] {
                     if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
                         kx_UIReferences::Show(hud->PlayerCanvas, true);
                         kx_UIReferences::Show(hud->JoinBusttons, false);
                     }
                 }};
    m_died = {kx_EventHandler::OnLocalPlayerDeath(), [] {
                  if (kx_UIReferences* hud = kx_UIReferences::Instance())
                      kx_UIReferences::Show(hud->PlayerCanvas, false);
              }};
    // The touch pause button opens and closes the HUD's menu.
    m_touchPause = {kx_TouchHelper::OnPause(), [this] { OnPause(); }};
    m_leftRoom = {MatchRoom::Client().OnLeftRoom, [this] {
                      platform::LogInfo("OnLeftRoom (local)");
                      if (kx_RoundTime* clock = kx_RoundTime::Instance()) clock->SetEnabled(false);
                      // The HUD fades to black, then loads the lobby.
                      if (kx_UIReferences* hud = kx_UIReferences::Instance())
                          return hud->FinalFade(true, true, 1.0f);
                      // Reached only without a HUD: there is nothing to fade, so the lobby is
                      // requested directly.
                      const kx_GameData* data = kx_GameData::Instance();
                      GetRuntime().RequestSceneLoad(data ? data->MainMenuScene : std::string("MainMenu"));
                  }};
}

void kx_RoomMenu::OnDisable() {
    kx_Tickable::OnDisable();
    m_spawned.Reset();
    m_died.Reset();
    m_touchPause.Reset();
    m_leftRoom.Reset();
}

void kx_RoomMenu::OnDestroy() {
    kx_Tickable::OnDestroy();
    m_pauseButton.Reset();
    // Cleared only if it still points here, since another menu may have registered itself before
    // this one is destroyed.
    if (g_instance.Get() == this) g_instance.Get() = nullptr;
}

void kx_RoomMenu::ReadFields(platform::FieldReader& fields) {
    fields.Read("AutoTeamSelection", AutoTeamSelection);
    fields.Read("RotateCamera", RotateCamera);
    fields.Read("CameraRotationSpeed", CameraRotationSpeed);
    fields.Read("WeaponCameraFog", WeaponCameraFog);
}

// ---- per frame -----------------------------------------------------------------------------

void kx_RoomMenu::OnUpdate() {
    if (platform::Input* keys = Keys()) {
        if (keys->GetKeyDown(PauseMenuKey)) TogglePause();
        ScoreboardControl();
    }
    if (RotateCamera && !isPlaying && !SpectatorMode) {
        // Speed is in degrees per second, so the turn does not depend on the frame rate: 10 at a
        // frame of 0.02 s gives 0.2 degrees. Multiplying from the left turns about the fixed
        // vertical axis, which keeps the camera's tilt.
        const float degrees = CameraRotationSpeed * GetRuntime().DeltaTime();
        GetTransform().SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)) *
                                   GetTransform().Rotation());
    }
    // Called each frame until it succeeds; AutoTeam then sets AlredyAuto, which ends the retries.
    if (AutoTeamSelection && !AlredyAuto) AutoTeam();
    if (kx_UIReferences* hud = kx_UIReferences::Instance();
        hud && kx_UIReferences::Visible(hud->JoinBusttons))
        RefreshTeamPicker(*hud);
    if (platform::Input* keys = Keys(); keys && isPlaying && keys->GetKeyDown(ChangeClassKey)) {
        const kx_GameData* data = kx_GameData::Instance();
        kx_UIReferences* hud = kx_UIReferences::Instance();
        // The class key is ignored during chat, where the same key may be part of a message.
        if (hud && hud->ClassButtonUI && !(data && data->isChating)) {
            m_showbuttons = !m_showbuttons;
            ShowClassButtonsInPlay(*hud, m_showbuttons);
        }
    }
    if (Mode == GameMode::FFA) {
        FFAPlayerSort = RankByKills(MatchRoom::Players());
        // With an empty list the previous star's name is kept.
        if (!FFAPlayerSort.empty()) PlayerStar = FFAPlayerSort.front()->NickName;
    }
}

// Comparison result in the usual sign convention, more kills first: 3 for a and 5 for b give 2, so
// b goes ahead. A player without a kills property compares as equal to anyone.
int kx_RoomMenu::GetSortPlayerByKills(const NetPlayer& a, const NetPlayer& b) {
    if (!MatchRoom::HasPlayerKey(a, PropertiesKeys::KillsKey) ||
        !MatchRoom::HasPlayerKey(b, PropertiesKeys::KillsKey)) {
        return 0;
    }
    return MatchRoom::PlayerInt(b, PropertiesKeys::KillsKey) -
           MatchRoom::PlayerInt(a, PropertiesKeys::KillsKey);
}

std::vector<const NetPlayer*> kx_RoomMenu::RankByKills(std::vector<const NetPlayer*> players) {
    // Nulls must go first, because the comparison dereferences both pointers. The stable sort
    // keeps tied players in their incoming order, so kills of 4, 7, 4 become 7, 4, 4 with the
    // earlier 4 still ahead, and the ranking does not flicker between frames.
    std::erase(players, nullptr);
    std::stable_sort(players.begin(), players.end(), [](const NetPlayer* a, const NetPlayer* b) {
        return MatchRoom::PlayerInt(*a, PropertiesKeys::KillsKey) >
               MatchRoom::PlayerInt(*b, PropertiesKeys::KillsKey);
    });
    return players;
}

// ---- teams ---------------------------------------------------------------------------------

void kx_RoomMenu::Announce(const std::string& text, const std::string& team) {
    // The notice travels as a kill event with the local player as the killer and an empty victim,
    // so it reaches whatever listens for kills.
    kx_EventHandler::KillEvent(MatchRoom::LocalName(), "", text, team, kAnnounceWeapon, kAnnounceMarker);
}

void kx_RoomMenu::AutoTeam() {
    const bool ffa = Mode == GameMode::FFA;
    const std::string notice(ffa ? kx_GameTexts::JoinedInMatch : kx_GameTexts::JoinIn);
    kx_UIReferences* hud = kx_UIReferences::Instance();
    // While the gate is closed the HUD shows its automatic-join state and nothing else changes, so
    // the next frame can try again.
    if (!CanSpawn || isPlaying || AlredyAuto) {
        if (hud) hud->AutoTeam(true);
        return;
    }
    // Set before spawning, so the join is attempted once even if no manager is found.
    AlredyAuto = true;
    kx_GameManager* manager = kx_GameManager::Instance();
    showMenu = false;
    if (ffa) {
        if (manager) manager->SpawnPlayer(Team::All);
        Announce(notice, "Delta");
    } else {
        const int d = GetPlayerInDeltaCount();
        const int r = GetPlayerInReconCount();
        // The smaller team; Delta when they are even.
        const Team team = r < d ? Team::Recon : Team::Delta;
        if (manager) manager->SpawnPlayer(team);
        Announce(notice + TeamDisplayName(team), std::string(ToString(team)));
    }
    isPlaying = true;
    if (hud) hud->AutoTeam(false);
}

void kx_RoomMenu::JoinTeam(int id) {
    // The ids come from the join buttons: 0 is everyone's team in FFA, 1 Delta, 2 Recon, and other
    // values map to Team::None.
    const Team team = id == 2 ? Team::Recon : id == 1 ? Team::Delta : id == 0 ? Team::All : Team::None;
    if (Mode == GameMode::FFA) {
        Announce(std::string(kx_GameTexts::JoinedInMatch), std::string(ToString(team)));
    } else {
        Announce(fmt::format("{0} {1}", kx_GameTexts::JoinIn, TeamDisplayName(team)),
                 std::string(ToString(team)));
    }
    showMenu = false;
    isPlaying = true;
    if (kx_GameManager* manager = kx_GameManager::Instance()) manager->SpawnPlayer(team);
}

int kx_RoomMenu::GetPlayerInDeltaCount() const {
    return MatchRoom::CountInTeam("Delta");
}

int kx_RoomMenu::GetPlayerInReconCount() const {
    return MatchRoom::CountInTeam("Recon");
}

std::vector<const NetPlayer*> kx_RoomMenu::GetPlayerList() const {
    return MatchRoom::Players();
}

const NetPlayer* kx_RoomMenu::GetPlayerStar() const {
    // Ranked afresh on each call, so it also works outside FFA, where OnUpdate keeps no ranking.
    // An empty list falls back to the local player.
    const auto ranked = RankByKills(MatchRoom::Players());
    if (!ranked.empty()) return ranked.front();
    return MatchRoom::Client().LocalPlayer();
}

void kx_RoomMenu::OnNewRound() {
    // AlredyAuto is not reset, so automatic selection does not run again; the player rejoins
    // through the buttons shown here.
    isFinish = false;
    isPlaying = false;
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) kx_UIReferences::Show(hud->JoinBusttons, true);
}

// ---- class, suicide, leaving ---------------------------------------------------------------

void kx_RoomMenu::ChangeClass() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    // The buttons are closed through the HUD only once the player is in play, because that path
    // also brings the touch controls back. The toggle state is cleared in either case, so the next
    // key press opens them.
    if (isPlaying && manager && manager->EnterInGamePlay) {
        if (kx_UIReferences* hud = kx_UIReferences::Instance()) ShowClassButtonsInPlay(*hud, false);
    }
    m_showbuttons = false;
}

void kx_RoomMenu::ShowClassButtonsInPlay(kx_UIReferences& hud, bool show) {
    kx_UIReferences::Show(hud.ClassButtonUI, show);
    // The buttons stand in the touch buttons' column: those step aside while they are open,
    // unless the menu already keeps them away.
    if (!hud.isMenuActive()) hud.ShowTouchControls(!show);
}

void kx_RoomMenu::Suicide() {
    const int viewId = kx_GameManager::m_view.Get();
    platform::NetworkView* view = MatchRoom::Client().FindView(viewId);
    if (!view) return platform::LogError("This view {} is not found", viewId);
    MatchSuicideTarget* health = nullptr;
    // The health component is found by the interface it implements, so this code need not know the
    // concrete character class. The first match wins.
    for (const auto& component : view->Object().Components()) {
        if ((health = dynamic_cast<MatchSuicideTarget*>(component.get()))) break;
    }
    if (!health) return platform::LogWarning("The character of view {} has no health to end", viewId);
    const bool died = health->KillBySuicide();
    showMenu = false;
    // Spawn protection refused the death: it is not one of the three that leave the room.
    if (!died || !view->IsMine()) return;
    // Counted only for a death that happened to our own character. The first and second suicides
    // let the player go on; the third makes the count 3 and leaves the room.
    if (++kx_GameManager::SuicideCount.Get() > 2) {
        isPlaying = false;
        kx_GameManager::isAlive.Get() = false;
        // Must be set before LeftOfRoom, which starts the way out of this scene.
        ReturnReason.Get() = std::string(kx_GameTexts::SuicideLimit);
        LeftOfRoom();
    }
}

void kx_RoomMenu::LeftOfRoom() {
    // While connected, the scene change is left to the OnLeftRoom handler from OnEnable;
    // requesting it here as well would cut the fade short. Offline that event is not awaited, so
    // the lobby is loaded at once.
    if (MatchRoom::Client().IsConnected()) {
        MatchRoom::Client().LeaveRoom();
        return;
    }
    const kx_GameData* data = kx_GameData::Instance();
    GetRuntime().RequestSceneLoad(data ? data->MainMenuScene : std::string("MainMenu"));
}

void kx_RoomMenu::OnSpectator(bool active) {
    SpectatorMode = active;
    // The identity rotation (glm takes w first) undoes whatever the idle turn in OnUpdate has
    // added.
    if (active) GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The room camera flies as the spectator's camera exactly while spectating.
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::SceneObject* camera = manager ? manager->m_RoomCamera.Get() : nullptr;
    if (auto* free = camera ? camera->GetComponent<kx_SpectatorCamera>() : nullptr) free->SetEnabled(active);
}

// ---- pause and scoreboard ------------------------------------------------------------------

void kx_RoomMenu::OnPause() {
    // Shared by the HUD's pause button and the touch button, so both obey the same conditions as
    // the key.
    TogglePause();
}

void kx_RoomMenu::TogglePause() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    // Nothing to pause before the first spawn, after the round or while spectating.
    if (!manager || !manager->EnterInGamePlay || isFinish || SpectatorMode) return;
    kx_UIReferences* hud = kx_UIReferences::Instance();
    if (!hud) return;
    // The HUD's own state decides the direction, so no second flag here can drift from it.
    const bool open = !hud->isMenuActive();
    hud->ShowMenu(open);
    const kx_UCrosshair* crosshair = kx_UCrosshair::Instance();
    // The crosshair is hidden while the menu is open and returns when it closes, unless something
    // has blocked it; then its visibility is left alone.
    if (!crosshair || !crosshair->Block) hud->ShowCrosshair(!open);
}

bool kx_RoomMenu::isPaused() const {
    const kx_UIReferences* hud = kx_UIReferences::Instance();
    return hud && hud->isMenuActive();
}

void kx_RoomMenu::ScoreboardControl() {
    platform::Input* keys = Keys();
    const kx_UIReferences* hud = kx_UIReferences::Instance();
    if (!keys || isFinish || (hud && hud->isOnlyMenuActive())) return;
    // The scoreboard is held, not toggled: it shows from key down to key up.
    if (keys->GetKeyDown(ScoreboardKey)) ShowScoreboard(true);
    if (keys->GetKeyUp(ScoreboardKey)) ShowScoreboard(false);
}

void kx_RoomMenu::ShowScoreboard(bool visible) {
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->ShowScoreboard(visible);
}

void kx_RoomMenu::SetIMV(bool value) {
    imv = value;
    // Stored at once as 1 or 0, the form Awake reads back.
    platform::Prefs().SetInt(PropertiesKeys::InvertMouseVertical, value ? 1 : 0);
}

void kx_RoomMenu::SetIMH(bool value) {
    imh = value;
    platform::Prefs().SetInt(PropertiesKeys::InvertMouseHorizontal, value ? 1 : 0);
}

}  // namespace skirmish

// The hub's menu screens: the team choice, the full menu with its scoreboard and settings tabs,
// the class buttons, suicide, spectating, the leave confirmation and the ping warning. The room
// menu owns the game side of each button; these operations show and hide the panels and keep
// the menu state the room menu reads.
#include "hud/kx_GameTexts.h"
#include "hud/kx_PlayerUIBank.h"
#include "hud/kx_UIReferences.h"
#include "lobby/kx_TovoGame.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/TeamPicker.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "platform/core/Log.h"
#include "platform/net/NetworkClient.h"
#include "platform/prefs/PreferenceStore.h"
#include "player/kx_TouchHelper.h"

namespace skirmish {
namespace {

// Switches the button's whole object; an unset reference is skipped.
void ShowButton(const kx_UIReferences::Ref<platform::Button>& button, bool visible) {
    if (button) button->Object().SetActive(visible);
}

// The room menu handles the departure when there is one; otherwise the client leaves the room
// directly.
void LeaveTheRoom() {
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) return menu->LeftOfRoom();
    MatchRoom::Client().LeaveRoom();
}

}  // namespace

// Connects each button that is set to its operation and keeps the bindings in m_menuButtons.
// Earlier entries are not cleared, so a second call would add a second binding for every button.
void kx_UIReferences::BindMenuControls() {
    const auto bind = [this](const Ref<platform::Button>& button, std::function<void()> action) {
        if (button) m_menuButtons.emplace_back(button->onClick, std::move(action));
    };
    // Team ids as JoinTeam passes them on: 1 and 2 for the two teams, 0 for the single button of a
    // match without teams.
    bind(DeltaButton, [this] { JoinTeam(1); });
    bind(ReconButton, [this] { JoinTeam(2); });
    bind(AllButton, [this] { JoinTeam(0); });
    bind(SuicideButton, [this] { Suicide(); });
    bind(ChangeTeamButton, [this] { ActiveChangeTeam(); });
    bind(ResumeButton, [this] { Resume(); });
    bind(OptionsButton, [this] { ActiveOptions(); });
    bind(ScoreboardButton, [this] { ActiveScoreboard(); });
    bind(LeaveButton, [this] { LeftRoom(false); });
    bind(LeaveConfirmButton, [this] { LeftRoom(true); });
    bind(LeaveCancelButton, [this] { CancelLeave(); });
    bind(SpectatorButton, [this] { SpectatorMode(true); });
    bind(SpectatorBackButton, [this] { SpectatorMode(false); });
    // The index is captured by value, so each button keeps its own class number after the loop.
    for (std::size_t i = 0; i < ClassButtons.size(); ++i)
        bind(ClassButtons[i], [this, i] { ChangeClass(static_cast<int>(i)); });
    if (ChatInputField) {
        // This subscription is not kept in m_menuButtons, so it reaches the hub through a handle
        // and does nothing once the hub has gone.
        ChatInputField->onSubmit.Subscribe([hub = Ref<kx_UIReferences>(*this)](const std::string&) {
            if (kx_UIReferences* self = hub.Get(); self && self->ChatInputField)
                self->SetChat(*self->ChatInputField);
        });
    }
}

// Puts the panels in their state for the start of a round. ResetRound calls it again, so it has to
// hide whatever the last round may have left open.
void kx_UIReferences::SetUpUI() {
    FinalFade(false, true, 1.0f);
    Show(ScoreboardUI, true);
    for (const Ref<platform::SceneObject>& hidden : {OptionsUI, SpectatorUI, BlackScreen, ScoreBoardPopUp})
        Show(hidden, false);
    ShowButton(ChangeTeamButton, false);
    if (kx_PlayerUIBank* bank = PlayerBank()) Show(bank->SpeakerIcon, false);
    if (ChatInputField) ChatInputField->Object().SetActive(false);
    // A player who already has a team is not offered the join buttons again; ResetRound clears
    // inTeam first to bring them back.
    if (!inTeam) {
        const bool ffa = MatchRoom::RoomMode() == GameMode::FFA;
        for (const Ref<platform::SceneObject>& button : TDMJoinButton) Show(button, !ffa);
        Show(TDMScoreboardsRoot, !ffa);
        Show(FFAJoinButton, ffa);
        Show(FFAScoreboardRoot, ffa);
        Show(JoinBusttons, true);
    }
    const kx_RoomMenu* menu = kx_RoomMenu::Instance();
    // No room menu counts as not playing: the suicide button is hidden and the class buttons are
    // shown.
    const bool playing = menu && menu->isPlaying;
    ShowButton(SuicideButton, playing);
    Show(ClassButtonUI, !playing);
    if (!playing) Show(TopMenu, false);
    LoadSettings();
    const kx_GameData* data = kx_GameData::Instance();
    // The voice toggles go only when game data says voice chat is off; without game data they stay
    // as they are.
    if (data && !data->UseVoiceChat) {
        if (MuteVoiceToggle) MuteVoiceToggle->Object().SetActive(false);
        if (PushToTalkToggle) PushToTalkToggle->Object().SetActive(false);
    }
}

// Without game data, or in FFA where there are no teams to change between, the answer is no.
bool kx_UIReferences::CanOfferChangeTeam() const {
    const kx_GameData* data = kx_GameData::Instance();
    return data && data->CanChangeTeam && MatchRoom::RoomMode() != GameMode::FFA &&
           ChangeTeamTimes <= data->MaxChangeTeamTimes;
}

// Repeated calls are harmless: a second hide finds the controls already gone and leaves the flag
// set, so the next show still restores them.
void kx_UIReferences::ShowTouchControls(bool visible) {
    kx_TouchHelper* touch = kx_TouchHelper::Instance();
    if (!touch) return;
    // The menu covers the screen: the controls step aside while it is open, and come back
    // only if it was the menu that sent them away.
    if (!visible && touch->ControlsVisible()) {
        touch->ShowControls(false);
        m_controlsHiddenByMenu = true;
    } else if (visible && m_controlsHiddenByMenu) {
        touch->ShowControls(true);
        m_controlsHiddenByMenu = false;
    }
}

// Opens or closes the full menu. Closing also takes down the panels that can be opened from it, so
// none stays behind over the game.
void kx_UIReferences::ShowMenu(bool active) {
    Show(ScoreboardUI, active);
    Show(BottonMenu, active);
    Show(TopMenu, active);
    // Hidden on opening as well as closing: the join buttons come back through ActiveChangeTeam or
    // SetUpUI.
    Show(JoinBusttons, false);
    const kx_RoomMenu* menu = kx_RoomMenu::Instance();
    // Players whose team is picked automatically get no button to change it.
    ShowButton(ChangeTeamButton, CanOfferChangeTeam() && !(menu && menu->AutoTeamSelection));
    if (active) {
        ShowButton(SuicideButton, menu && menu->isPlaying);
        State = RoomMenuState::Full;
        ShowTouchControls(false);
        StartScoreboardRefresh(0.0f);
        return;
    }
    Show(OptionsUI, false);
    Show(ScoreBoardPopUp, false);
    Show(LeaveComfirmUI, false);
    State = RoomMenuState::Hidde;
    ShowTouchControls(true);
    StopScoreboardRefresh();
}

void kx_UIReferences::Resume() {
    ShowMenu(false);
    ShowCrosshair(true);
}

// Options and scoreboard are tabs of one menu: each hides the other and records itself in State,
// while the top and bottom bars stay as they were.
void kx_UIReferences::ActiveOptions() {
    Show(ScoreboardUI, false);
    Show(OptionsUI, true);
    Show(ScoreBoardPopUp, false);
    State = RoomMenuState::Options;
}

void kx_UIReferences::ActiveScoreboard() {
    Show(ScoreboardUI, true);
    Show(OptionsUI, false);
    State = RoomMenuState::Scoreboard;
}

// Shows the scoreboard alone, without the menu bars. Unlike ActiveScoreboard it also handles the
// touch controls and the refresh, because no ShowMenu call has done so.
void kx_UIReferences::ShowScoreboard(bool active) {
    Show(ScoreboardUI, active);
    State = active ? RoomMenuState::Scoreboard : RoomMenuState::Hidde;
    // The scoreboard fills the middle of the screen, where the right-hand buttons would lie over
    // its rows.
    ShowTouchControls(!active);
    if (active) return StartScoreboardRefresh(1.0f);
    StopScoreboardRefresh();
}

// True only shows the auto-team panel. False ends the choice: it closes the selection screens and
// marks the player as in a team, without counting a team change.
void kx_UIReferences::AutoTeam(bool v) {
    Show(AutoTeamUI, v);
    if (v) return;
    for (const Ref<platform::SceneObject>& hidden :
         {JoinBusttons, ScoreboardUI, BottonMenu, ClassButtonUI, SpectatorUI})
        Show(hidden, false);
    ShowButton(SpectatorButton, false);
    State = RoomMenuState::Hidde;
    inTeam = true;
    ShowTouchControls(true);
    StopScoreboardRefresh();
}

// Passes the choice to the room menu, then closes the selection screens whether or not a room menu
// exists.
void kx_UIReferences::JoinTeam(int id) {
    kx_RoomMenu* menu = kx_RoomMenu::Instance();
    if (menu) menu->JoinTeam(id);
    for (const Ref<platform::SceneObject>& hidden :
         {JoinBusttons, ScoreboardUI, BottonMenu, ClassButtonUI, AutoTeamUI, SpectatorUI, TopMenu})
        Show(hidden, false);
    ShowButton(SpectatorButton, false);
    State = RoomMenuState::Hidde;
    inTeam = true;
    // The free camera stops with spectating, or it would keep flying under the player's view.
    if (menu && menu->SpectatorMode) menu->OnSpectator(false);
    ShowTouchControls(true);
    StopScoreboardRefresh();
    // Joined marks the first choice of this match: every later one is a team change.
    bool& joined = kx_GameManager::Joined.Get();
    // The first join leaves the count at 0, the second makes it 1.
    if (joined) ++ChangeTeamTimes;
    joined = true;
    // The button is only ever shown here; ActiveChangeTeam hid it when the picker opened, so it
    // stays away when no further change is on offer.
    if (CanOfferChangeTeam()) ShowButton(ChangeTeamButton, true);
}

void kx_UIReferences::ActiveChangeTeam() {
    Show(FFAJoinButton, false);
    Show(FFAScoreboardRoot, false);
    ShowButton(ChangeTeamButton, false);
    Show(JoinBusttons, true);
    Show(TopMenu, true);
    RefreshTeamPicker(*this);
}

// Takes a class button's index, stores the choice for this session and in the preferences, and
// updates the buttons. An index that is no class keeps the current one.
void kx_UIReferences::ChangeClass(int m_class) {
    kx_RoomMenu* menu = kx_RoomMenu::Instance();
    // The buttons stand in class order, so a button's index is its class.
    const PlayerClass chosen = PlayerClassFromInt(m_class).value_or(kx_RoomMenu::PlayerClass.Get());
    // Set before the room menu's ChangeClass, which gets no argument and so cannot be told the new
    // class directly.
    kx_RoomMenu::PlayerClass.Get() = chosen;
    platform::Prefs().SetInt(PropertiesKeys::PlayerClassKey(), static_cast<int>(chosen));
    OnChangeClass(chosen);
    if (menu) menu->ChangeClass();
}

// The chosen class's button is the one that cannot be clicked; all the others are opened again.
void kx_UIReferences::OnChangeClass(PlayerClass Class) {
    for (std::size_t i = 0; i < ClassButtons.size(); ++i) {
        if (platform::Button* button = ClassButtons[i].Get())
            button->interactable = static_cast<int>(i) != static_cast<int>(Class);
    }
}

void kx_UIReferences::Suicide() {
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->Suicide();
    ShowMenu(false);
}

// Leaving takes two steps: the leave button passes false and only opens the confirmation, the
// confirm button passes true and leaves.
void kx_UIReferences::LeftRoom(bool quit) {
    if (!quit) return Show(LeaveComfirmUI, true);
    // The screen goes black before the room is left.
    Show(BlackScreen, true);
    Show(LeaveComfirmUI, false);
    LeaveTheRoom();
}

void kx_UIReferences::CancelLeave() {
    Show(LeaveComfirmUI, false);
}

void kx_UIReferences::SpectatorMode(bool active) {
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) menu->OnSpectator(active);
    Show(SpectatorUI, active);
}

// Keeps the actor number instead of the pointer, so nothing dangles if that player leaves while
// the pop-up is open. A null player clears the selection.
void kx_UIReferences::OpenScoreboardPopUp(bool active, const platform::NetPlayer* player) {
    PlayerPopUp = player ? std::optional<platform::ActorNumber>(player->ActorNumber) : std::nullopt;
    Show(ScoreBoardPopUp, active);
}

// The text is copied before the field is emptied. An empty line is dropped without raising the
// event.
void kx_UIReferences::SetChat(platform::InputField& field) {
    const std::string text = field.GetText();
    field.SetText("");
    if (!text.empty()) OnChatSubmitted.Raise(text);
}

void kx_UIReferences::ResetRound() {
    Show(FinalUI, false);
    // Must come before SetUpUI, which brings back the join buttons only while inTeam is false.
    inTeam = false;
    // The round took the character away: its controls return with the next spawn, and until
    // then they must not lie over the team buttons.
    if (kx_TouchHelper* touch = kx_TouchHelper::Instance()) touch->ShowControls(false);
    // Left set, this flag would make JoinTeam's ShowTouchControls(true) bring the controls back as
    // soon as a team is chosen.
    m_controlsHiddenByMenu = false;
    SetUpUI();
    // The round's end stopped every timer of the HUD; the ping limit holds in this round too.
    startKickingByPing = false;
    StartPingChecks();
    if (platform::SceneObject* join = JoinBusttons.Get()) {
        for (platform::Button* button : join->GetComponentsInChildren<platform::Button>(true))
            button->interactable = true;
    }
}

// ---- ping warning --------------------------------------------------------------------------

void kx_UIReferences::StartPingChecks() {
    // Cancelling first keeps a restart from running two checks side by side. A limit of 0 or less
    // turns checking off.
    m_pingCheck.Cancel();
    if (MaxRoomPing > 0) m_pingCheck = Every(kPingCheckEvery, kPingCheckEvery, [this] { CheckPing(); });
}

// With a limit of 200, a ping of 199 is fine and 200 already warns. One good reading hides the
// warning and cancels the countdown, so only a ping that is bad at every check until the time is
// up leads to leaving.
void kx_UIReferences::CheckPing() {
    if (MatchRoom::Client().Ping() < MaxRoomPing) {
        Show(PingUI, false);
        if (startKickingByPing) {
            m_pingKick.Cancel();
            startKickingByPing = false;
        }
        return;
    }
    Show(PingUI, true);
    // Only the first bad check starts the countdown; later ones keep the warning up and let it
    // run.
    if (startKickingByPing) return;
    startKickingByPing = true;
    m_pingKick = After(kPingKickAfter, [this] { StartPingKick(); });
}

void kx_UIReferences::StartPingKick() {
    platform::LogInfo("Leaving the room: the ping stayed at or above the room's limit of {} ms", MaxRoomPing);
    // The session hears of the ping kick before the room is left. No confirmation is asked on this
    // path.
    if (kx_TovoGame* session = kx_TovoGame::Instance()) session->OnPingKick();
    LeaveTheRoom();
}

}  // namespace skirmish

// The lobby's side of the realtime service: connection and regions, the room list, joining,
// creating and auto-matching rooms, and entering the match.
#include "hud/kx_GameTexts.h"
#include "lobby/RegionTable.h"
#include "lobby/kx_Lobby.h"
#include "lobby/kx_RoomInfo.h"
#include "match/MatchEntry.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/StaffAccounts.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <fmt/format.h>

#include <utility>

namespace skirmish {

using platform::WaitFrame;
using platform::WaitSeconds;
using platform::WaitUntilTrue;

// ---- Connection and regions ----------------------------------------------------------------

void kx_Lobby::ConnectTovo() {
    platform::NetworkClient& net = platform::Network();
    if (net.IsConnected()) return;
    // No region was remembered, either because none was picked or because the picked one has no
    // relay address configured, so DefaultServer is used.
    if (PendingRegion == -1) {
        if (!net.ConnectUsingSettings(ConnectionSettings(std::string(ToString(DefaultServer)))))
            ShowFailure("NoTransport");
    } else {
        // Must be set before the call: with the flag still false, ChangeServerCloud would merely
        // remember the index again and return without connecting.
        FirstConnectionMade = true;
        ChangeServerCloud(PendingRegion);
    }
    if (LoadingScreenText) LoadingScreenText->SetText(std::string(kx_GameTexts::ConnectingToGameServer));
    ShowLoadingScreen(false);
}

// Handles a region pick in three ways. When online it disconnects first and lets OnDisconnected
// call it again; before the first connection it remembers the index for ConnectTovo; otherwise it
// stores the region and connects.
void kx_Lobby::ChangeServerCloud(int index) {
    platform::NetworkClient& net = platform::Network();
    if (net.IsConnected() && FirstConnectionMade) {
        serverchangeRequested = true;
        SetPanel(3, true);
        if (LoadingScreenText) LoadingScreenText->SetText(std::string(kx_GameTexts::ConnectingToGameServer));
        ShowLoadingScreen(false);
        SetPanel(1, false);
        // Both the flag and the index have to be in place before the delayed disconnect, because
        // OnDisconnected reads them to decide whether and where to reconnect.
        PendingRegion = index;
        After(0.2f, [] { platform::Network().Disconnect(); });
        return;
    }
    // Reached when the client is connected but OnConnectedToMaster has not run yet; the pick is
    // ignored and nothing is remembered.
    if (net.IsConnected()) return;
    const std::string code(ToString(RegionForDropdownIndex(index)));
    // Tested before the index is remembered, so a region without an address never replaces an
    // earlier PendingRegion.
    if (!RegionTable::Of(GetRuntime()).Has(code)) {
        platform::LogWarning(
            "A relay address for region \"{}\" must be configured before the region can be changed", code);
        return;
    }
    if (!FirstConnectionMade) {
        // Remembered for the first connection, which takes it from here.
        serverchangeRequested = true;
        PendingRegion = index;
        return;
    }
    serverchangeRequested = false;
    // Written before the attempt, so the choice is kept for the next start even if this connection
    // fails.
    platform::Prefs().SetString(PropertiesKeys::PreferredRegion, code);
    if (!net.ConnectUsingSettings(ConnectionSettings(code))) ShowFailure("NoTransport");
}

// Has a side effect: it uses up the typed staff password, so call it once per connection attempt
// and pass the result straight on. The nickname serves as the user id as well.
platform::ConnectSettings kx_Lobby::ConnectionSettings(std::string region) {
    platform::NetworkClient& net = platform::Network();
    kx_GameData* data = Data();
    platform::ConnectSettings settings;
    settings.AppVersion = data ? data->GameVersion : settings.AppVersion;
    settings.Region = std::move(region);
    settings.NickName = net.NickName();
    settings.UserId = net.NickName();
    // Sent with this sign-in only; a later connection of a staff name asks for it again.
    settings.StaffPassword = m_staffPassword;
    platform::WipeSecret(m_staffPassword);
    return settings;
}

void kx_Lobby::SetRegionDropdown() {
    const std::string stored =
        platform::Prefs().GetString(PropertiesKeys::PreferredRegion, ToString(DefaultServer));
    // A stored name that matches no region falls back to DefaultServer instead of failing.
    const SeverRegionCode code = RegionFromName(stored).value_or(DefaultServer);
    const int index = DropdownIndexForRegion(code);
    // Without a dropdown in the scene the stored region still has to reach the connection code.
    if (!ServersDropdown) return ChangeServerCloud(index);
    if (ServersDropdown->Options().empty()) ServersDropdown->SetOptions(RegionDropdownOptions());
    // Reported as a pick even when the dropdown already shows it, so the stored region is
    // always the one the first connection uses.
    ServersDropdown->SetValueWithoutNotify(index);
    ServersDropdown->RefreshShownValue();
    ChangeServerCloud(index);
}

void kx_Lobby::Disconect() {
    platform::NetworkClient& net = platform::Network();
    if (net.IsConnected()) net.Disconnect();
}

// Being connected is not enough to show the menu: this asks for the service's lobby, and
// OnJoinedLobby opens the main menu once that is granted.
void kx_Lobby::OnConnectedToMaster() {
    FirstConnectionMade = true;
    SetPanel(9, false);  // a staff sign-in was accepted
    platform::LogInfo("Server connection established to: {}", platform::Network().Settings().Region);
    platform::Network().JoinLobby();
}

void kx_Lobby::OnSignInRefused() {
    // As a wrong password always did: the field is empty and the panel asks again.
    m_signInRefused = true;
    // The screens are handled in this order so that the sign-in panel is not left behind the
    // loading screen: stop its sequence, hide it, then show panel 9.
    playerName.reset();
    m_loading.Cancel();
    if (LoadingScreen) LoadingScreen->Object().SetActive(false);
    SetPanel(9, true);
}

void kx_Lobby::OnDisconnected(platform::DisconnectCause cause) {
    // Reads and clears the flag in one step, so a refusal silences one disconnect and a later
    // connection loss is reported as usual. It comes before the cause test because the player has
    // already been sent back to the sign-in panel.
    if (std::exchange(m_signInRefused, false)) {
        platform::LogInfo("Staff sign-in refused by the relay");
        return;
    }
    if (cause != platform::DisconnectCause::DisconnectByClientLogic) {
        platform::LogWarning("Failed to connect to server, cause: {}", platform::ToString(cause));
        ShowFailure(platform::ToString(cause));
        return;
    }
    // Checked ahead of the region change: if the application quits while a change is pending, the
    // branch below would otherwise open a new connection.
    if (AppQuit) {
        platform::LogInfo("Disconnect from Server!");
    } else if (PendingRegion == -1) {
        platform::LogInfo("Disconnect from cloud!");
    } else if (serverchangeRequested) {
        platform::LogInfo("Changing server!");
        ChangeServerCloud(PendingRegion);
    } else {
        platform::LogInfo("Disconnect from Server.");
    }
}

// A notice the player can close, with nothing left in front of it.
void kx_Lobby::ShowFailure(std::string_view cause) {
    // The covers come down before the test for DisconnectCauseUI, so a scene without that notice
    // does not leave the player behind a fade or loading screen.
    HideFadeImage();
    m_loading.Cancel();
    if (LoadingScreen) LoadingScreen->Object().SetActive(false);
    if (!DisconnectCauseUI) return;
    if (auto* text = DisconnectCauseUI->GetComponentInChildren<platform::Text>(true)) {
        text->SetText(fmt::format(fmt::runtime(kx_GameTexts::DisconnectCause), cause));
    }
    DisconnectCauseUI->SetActive(true);
}

void kx_Lobby::OnJoinedLobby() {
    platform::NetworkClient& net = platform::Network();
    platform::LogInfo("Player joined to the lobby: {}", net.NickName());
    Fade(2.0f);
    // Opens the main menu only now, since the rooms it offers can be used once the lobby is
    // joined.
    ShowPanels(MainMenuWindow, 1);
    ShowLoadingScreen(true, 2.0f);
}

// ---- Room list -----------------------------------------------------------------------------

void kx_Lobby::OnRoomListUpdate(const std::vector<platform::RoomInfo>& rooms) {
    platform::LogInfo("We received a new room list, total rooms: {}", rooms.size());
    // Each update rebuilds the whole list instead of merging: old rows go first, then one row is
    // added per room. A row that no longer exists gives a null handle and is skipped.
    for (auto& entry : CacheRoomList) {
        if (platform::SceneObject* row = entry.Get()) {
            if (RoomListPanel)
                RoomListPanel->RemoveRow(*row);
            else
                GetScene().Destroy(*row);
        }
    }
    // Cleared before the early returns below, so no handles to removed rows remain when the new
    // list is empty or there is no panel.
    CacheRoomList.clear();
    if (rooms.empty()) {
        if (NoRoomText) NoRoomText->SetText(std::string(kx_GameTexts::NoRoomsCreated));
        return;
    }
    if (NoRoomText) NoRoomText->SetText("");
    if (!RoomListPanel) return;
    for (const platform::RoomInfo& room : rooms) {
        auto row = RoomListPanel->AddRow(RoomInfoPrefab);
        if (!row) return;  // logged by the list; the rest would fail the same way
        CacheRoomList.push_back(row.Value());
        if (auto* info = row.Value()->GetComponentInChildren<kx_RoomInfo>(true)) info->GetInfo(room);
    }
}

// ---- Joining a listed room -----------------------------------------------------------------

bool kx_Lobby::HasFreePlace(const platform::RoomInfo& room) const {
    // A limit of zero or less means unlimited. With a limit of 6, five players leave a place and
    // six do not.
    return room.MaxPlayers <= 0 || room.PlayerCount < room.MaxPlayers;
}

// Checks run in a fixed order: ping, password, then free places. A room with a password goes to
// the password panel even when full, and OnEnterPassworld tests its places at that point.
void kx_Lobby::JoinListedRoom(const platform::RoomInfo& room) {
    platform::NetworkClient& net = platform::Network();
    const int roomMaxPing = IntProperty(room.CustomProperties, PropertiesKeys::MaxPing);
    if (!PingAllowsJoin(net.Ping(), roomMaxPing)) return ShowNotice(MaxPingMessageUI, true);
    // Either sign is enough: the flag in the listing or a password text in the room's properties.
    if (room.HasPassword || !StringProperty(room.CustomProperties, PropertiesKeys::RoomPassworld).empty()) {
        return CheckRoomPassword(room);
    }
    // A full room is not joined, so no fade is put up that nothing would take down.
    if (!HasFreePlace(room)) return;
    ShowFadeImage(2.0f);
    // Cleared so that a failure of this join is not taken for a wrong entry in the password panel.
    m_joiningWithPassword = false;
    net.JoinRoom(room.Name);
}

void kx_Lobby::CheckRoomPassword(const platform::RoomInfo& room) {
    // Must be set before the panel opens, because OnEnterPassworld does nothing but log without
    // it.
    checkingRoom = room;
    if (PasswordLogText) PasswordLogText->SetText("");
    ShowNotice(EnterPasswordUI, true);
}

void kx_Lobby::OnEnterPassworld(platform::InputField& field) {
    if (!checkingRoom) {
        platform::LogInfo("Checking room is not assigned more!");
        return;
    }
    // The relay checks the password; only a full room is refused here.
    if (field.GetText().empty() || !HasFreePlace(*checkingRoom)) {
        if (PasswordLogText) PasswordLogText->SetText("Wrong room password");
        return;
    }
    platform::NetworkClient& net = platform::Network();
    if (!PingAllowsJoin(net.Ping(), IntProperty(checkingRoom->CustomProperties, PropertiesKeys::MaxPing)))
        return;
    // Copied before the field is emptied; reading the field afterwards would send an empty
    // password.
    const std::string password = field.GetText();
    field.SetTextWithoutNotify("");
    ShowFadeImage(2.0f);
    m_joiningWithPassword = true;
    net.JoinRoom(checkingRoom->Name, password);
}

void kx_Lobby::OnJoinRoomFailed(platform::JoinFailure reason, const std::string& message) {
    platform::LogWarning("Could not join the room: {} ({})", platform::ToString(reason), message);
    // The password panel and checkingRoom are left as they are, so the player can type again at
    // once. Just the fade is removed, because it was put up before the request.
    if (reason == platform::JoinFailure::PasswordWrong && m_joiningWithPassword) {
        HideFadeImage();
        if (PasswordLogText) PasswordLogText->SetText("Wrong room password");
        return;
    }
    m_joiningWithPassword = false;
    ShowNotice(EnterPasswordUI, false);
    ShowFailure(platform::ToString(reason));
    GoToMainMenu();
}

// ---- Creating and auto-matching ------------------------------------------------------------

RoomSettings kx_Lobby::PanelRoom() const {
    RoomSettings s;
    // Out-of-range positions and empty lists give the fallback instead of reading outside the
    // vector: position 4 in a list of four returns it.
    auto pick = [](const std::vector<int>& list, int index, int fallback) {
        return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)]
                                                                   : fallback;
    };
    s.maxPlayers = pick(maxPlayers, players, 6);
    s.timeRoom = pick(RoomTime, r_Time, 600);
    s.maxKills = pick(RoomKills, CurrentMaxKills, 50);
    s.maxPing = pick(MaxPing, CurrentMaxPing, 0);
    if (CurrentGameMode >= 0 && CurrentGameMode < static_cast<int>(GameModes.size())) {
        s.mode = GameModes[static_cast<std::size_t>(CurrentGameMode)].m_GameMode;
    }
    // With no game data or an invalid position the level name keeps its initial value; CreateRoom
    // refuses to go on when it is empty.
    if (kx_GameData* data = Data();
        data && CurrentScene >= 0 && CurrentScene < static_cast<int>(data->AllScenes.size())) {
        const SceneInfo& scene = data->AllScenes[static_cast<std::size_t>(CurrentScene)];
        s.levelName = scene.RealSceneName;
        s.customSceneName = scene.ShowName;
    }
    s.roundStyle = GamePerRounds ? RoundStyle::Rounds : RoundStyle::OneMacht;
    s.autoTeam = AutoTeamSelection;
    s.friendlyFire = FriendlyFire;
    s.password = PassWordField ? PassWordField->GetText() : "";
    // The mode has the last word: a toggle left on from another mode adds no bots when this one
    // does not allow them, and a missing toggle counts as off.
    s.withBots = ModeAllowsBots(s.mode) && WithBotsToggle && WithBotsToggle->IsOn();
    return s;
}

void kx_Lobby::CreateRoom() {
    platform::NetworkClient& net = platform::Network();
    if (playerName) net.SetNickName(*playerName);
    if (hostName.empty())
        hostName = fmt::format(fmt::runtime(RoomNamePrefix), GetRuntime().Rand().Range(10, 999));
    // Taken before the password field is cleared below, since PanelRoom reads the password from
    // that field.
    RoomSettings settings = PanelRoom();
    if (settings.levelName.empty()) {
        platform::LogError("A room needs a map: the game data lists no scenes");
        return ShowFailure(platform::ToString(platform::JoinFailure::InvalidOperation));
    }
    // The password goes to the relay, which keeps a hash and lists only that one is set.
    if (PassWordField) PassWordField->SetTextWithoutNotify("");
    // Fade and music are changed before the answer is known. OnCreateRoomFailed undoes both, so a
    // new early exit belongs above this point.
    ShowFadeImage(2.0f);
    FadeMusic(false);
    net.CreateRoom(hostName, BuildRoomOptions(settings));
}

void kx_Lobby::OnCreateRoomFailed(platform::JoinFailure reason, const std::string& message) {
    platform::LogWarning("Could not create the room: {} ({})", platform::ToString(reason), message);
    ShowFailure(platform::ToString(reason));
    FadeMusic(true);
    GoToMainMenu();
}

void kx_Lobby::AutoMatch() {
    if (isSeekingMatch) return;
    // Set before the sequence starts, so a second press during the three-second wait returns at
    // the guard.
    isSeekingMatch = true;
    StartSequence(AutoMatchSequence());
}

platform::Sequence kx_Lobby::AutoMatchSequence() {
    ShowNotice(SeekingMatchUI, true);
    co_await WaitSeconds{3.0f};
    // Sends the request and does not wait for its result: success arrives in OnJoinedRoom, failure
    // in OnNoRoomsToJoin. The flag and notice are therefore released right away.
    platform::Network().JoinRandomRoom();
    isSeekingMatch = false;
    ShowNotice(SeekingMatchUI, false);
}

void kx_Lobby::OnNoRoomsToJoin(platform::JoinFailure reason, const std::string&) {
    // Finding no room is the expected case and leads to creating one. Other reasons are shown to
    // the player, since creating a room would not answer them.
    if (reason != platform::JoinFailure::NoRandomMatchFound) {
        ShowFailure(platform::ToString(reason));
        return;
    }
    platform::LogInfo("No games to join found on matchmaking, creating one.");
    CreateRandomRoom();
}

void kx_Lobby::CreateRandomRoom() {
    kx_GameData* data = Data();
    platform::Random& random = GetRuntime().Rand();
    platform::NetworkClient& net = platform::Network();
    // The lists checked here are drawn from below, and drawing from an empty one would index
    // outside it. MaxPing is left out because its position is range-checked where it is read.
    if (!data || data->AllScenes.empty() || GameModes.empty() || maxPlayers.empty() || RoomTime.empty() ||
        RoomKills.empty()) {
        platform::LogError("A room cannot be matched: the game data or the lobby lists are empty");
        return ShowFailure(platform::ToString(platform::JoinFailure::InvalidOperation));
    }
    // Relies on Range leaving out its upper bound: a count of 4 must give 0 to 3 to be a valid
    // index.
    auto draw = [&random](std::size_t count) {
        return static_cast<std::size_t>(random.Range(0, static_cast<int>(count)));
    };
    // Kept local and not written to hostName, so an auto-matched room does not change the name
    // used by the create panel.
    const std::string name = AutoRoomName(net.NickName(), random.Range(0, 9999));
    const SceneInfo& scene = data->AllScenes[draw(data->AllScenes.size())];
    RoomSettings s;
    s.autoCreated = true;
    s.maxPlayers = maxPlayers[draw(maxPlayers.size())];
    s.timeRoom = RoomTime[draw(RoomTime.size())];
    s.maxKills = RoomKills[draw(RoomKills.size())];
    s.mode = GameModes[draw(GameModes.size())].m_GameMode;
    s.levelName = scene.RealSceneName;
    s.customSceneName = scene.ShowName;
    s.roundStyle = RoundStyle::OneMacht;
    s.maxPing = CurrentMaxPing >= 0 && CurrentMaxPing < static_cast<int>(MaxPing.size())
                    ? MaxPing[static_cast<std::size_t>(CurrentMaxPing)]
                    : 0;
    // Bots follow the mode the room really plays, not the one the panel shows.
    s.withBots = ModeAllowsBots(s.mode);
    ShowFadeImage(2.0f);
    FadeMusic(false);
    net.CreateRoom(name, BuildRoomOptions(s));
}

// ---- Entering the match --------------------------------------------------------------------

void kx_Lobby::OnJoinedRoom() {
    platform::LogInfo("We have joined a room.");
    m_joiningWithPassword = false;
    checkingRoom.reset();
    // The first notification already started a load; a second would start another one over it.
    if (m_enteringRoom) return;
    m_enteringRoom = true;
    // At once, not in the sequence: the packets delivered right after the join would
    // otherwise reach the lobby scene and be lost.
    StartSequence(EnterRoomSequence(BeginRoomMapLoad(GetRuntime(), platform::Network())));
}

// The entry is taken by value so that it lives in the coroutine's own frame; a reference to the
// caller's temporary would dangle after the first wait.
platform::Sequence kx_Lobby::EnterRoomSequence(RoomMapLoad entry) {
    platform::NetworkClient& net = platform::Network();
    m_matchLoad = entry.load;
    // Reached only when the map could not be built: the lobby is still here.
    co_await WaitUntilTrue{[this] { return m_matchLoad->Done(); }};
    // A load that finished without an error needs nothing more from the lobby, so the steps below
    // are for failure alone.
    if (!m_matchLoad->Error()) co_return;
    AbandonRoomMap(entry, net);
    // Lets the next OnJoinedRoom pass its guard; without this the player could not enter another
    // room from this lobby.
    m_enteringRoom = false;
    ShowFailure(platform::ToString(platform::JoinFailure::GameDoesNotExist));
}

}  // namespace skirmish

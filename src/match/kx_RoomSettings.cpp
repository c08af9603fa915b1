/*
 * Keeps the room's rules and team scores on this client and decides when a score limit ends the
 * round. Awake resets the counters and then reads the rules; while enabled, room property changes
 * refresh the scores and run CheckScore, which ends the round through kx_RoundTime. That clock
 * asks GetWinnerName for the name while the scores still stand, and calls ResetRoom before it
 * stamps the next round. Free-for-all is decided by the kills of players and bots, the other modes
 * by the two team scores.
 */
#include "match/kx_RoomSettings.h"

#include <fmt/format.h>
#include "bots/kx_AIMananger.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomMenu.h"
#include "match/kx_RoundTime.h"
#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetworkClient.h"
#include "platform/prefs/PreferenceStore.h"

namespace skirmish {

using platform::Variant;

namespace {

const platform::RuntimeLocal<platform::Handle<kx_RoomSettings>> g_instance;

std::string Key(std::string_view key) {
    return std::string(key);
}

}  // namespace

kx_RoomSettings* kx_RoomSettings::Instance() {
    auto& kept = g_instance.Get();
    // A caller may come before Awake has filled the slot; the scene is searched then and the
    // result kept for later calls.
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_RoomSettings>(true);
    return kept.Get();
}

void kx_RoomSettings::Awake() {
    g_instance.Get() = this;
    kx_Tickable::Awake();
    // Outside a room the fields keep their defaults, and MaxKills at 0 means that CheckScore never
    // ends a round.
    if (!MatchRoom::Client().IsConnected() || !MatchRoom::InRoom()) return;
    // The reset comes first because GetRoomInfo finishes by reading the team scores back from the
    // room.
    ResetRoom();
    GetRoomInfo();
}

void kx_RoomSettings::OnEnable() {
    kx_Tickable::OnEnable();
    m_roomProps = {MatchRoom::Client().OnRoomPropertiesUpdate, [this](const platform::PropertyMap& changed) {
                       OnTovoCustomRoomPropertiesChanged(changed);
                   }};
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [] {}};
}

void kx_RoomSettings::OnDisable() {
    kx_Tickable::OnDisable();
    m_roomProps.Reset();
    m_roundEnd.Reset();
}

void kx_RoomSettings::OnDestroy() {
    kx_Tickable::OnDestroy();
    // A newer instance may have taken the slot in its own Awake, so only the current holder
    // empties it.
    if (g_instance.Get() == this) g_instance.Get() = nullptr;
}

void kx_RoomSettings::ResetRoom() {
    platform::NetworkClient& client = MatchRoom::Client();
    if (!client.InRoom()) return;
    // The team scores belong to the whole room, so one client writes them; the player counters
    // below are each client's own, and each client resets its own.
    if (client.IsMasterClient()) {
        client.SetRoomProperties(
            {{Key(PropertiesKeys::Team1Score), Variant(0)}, {Key(PropertiesKeys::Team2Score), Variant(0)}});
    }
    // "UserRole" is not reset here: the relay stamps it on entry from the staff sign-in.
    client.SetLocalPlayerProperties({{Key(PropertiesKeys::TeamKey), Variant("None")},
                                     {Key(PropertiesKeys::KillsKey), Variant(0)},
                                     {Key(PropertiesKeys::DeathsKey), Variant(0)},
                                     {Key(PropertiesKeys::ScoreKey), Variant(0)}});
}

void kx_RoomSettings::GetRoomInfo() {
    m_GameMode = MatchRoom::RoomMode();
    kx_UIReferences* hud = kx_UIReferences::Instance();
    kx_GameManager* manager = kx_GameManager::Instance();
    // DM counts as neither kind here: both scoreboards are hidden and so is the kill limit.
    const bool teams = m_GameMode == GameMode::TDM || m_GameMode == GameMode::CTF;
    if (hud) {
        kx_UIReferences::Show(hud->TeamScoreboard, teams);
        kx_UIReferences::Show(hud->FFAScoreboard, m_GameMode == GameMode::FFA);
        if (m_GameMode == GameMode::DM) kx_UIReferences::Show(hud->KillLimit, false);
    }
    if (manager) {
        // TDM and FFA enter Starting at once, while CTF is handed to WaitForPlayers with 2 as its
        // argument.
        if (m_GameMode == GameMode::TDM || m_GameMode == GameMode::FFA)
            manager->SetGameState(MatchState::Starting);
        if (m_GameMode == GameMode::CTF) manager->WaitForPlayers(2);
    }
    if (kx_RoundTime* clock = kx_RoundTime::Instance()) {
        // Two fallbacks: a room without the key reads as style 0, and a number that matches no
        // style becomes Rounds.
        const int style = MatchRoom::RoomInt(PropertiesKeys::RoomRoundKey).value_or(0);
        clock->m_RoundStyle = RoundStyleFromInt(style).value_or(RoundStyle::Rounds);
    }
    if (kx_RoomMenu* menu = kx_RoomMenu::Instance()) {
        // A room that does not state the rule leaves the menu's own value as it was.
        menu->AutoTeamSelection =
            MatchRoom::RoomBool(PropertiesKeys::TeamSelectionKey).value_or(menu->AutoTeamSelection);
    }
    MaxKills = MatchRoom::RoomInt(PropertiesKeys::RoomMaxKills).value_or(0);
    ApplyStoredSettings();
    // A newcomer hears of the scores only at their next change: start from the room's.
    Team_1_Score = MatchRoom::RoomScore(Team::Delta);
    Team_2_Score = MatchRoom::RoomScore(Team::Recon);
}

void kx_RoomSettings::ApplyStoredSettings() {
    const platform::PreferenceStore& prefs = platform::Prefs();
    QualityLevel = prefs.GetInt(PropertiesKeys::Quality, 3);
    // With nothing stored the default 2 goes through TextureFilteringFor, which is true for
    // anything but 0, so filtering starts on.
    TextureFiltering = TextureFilteringFor(prefs.GetInt(PropertiesKeys::Aniso, 2));
    platform::Audio::Of(GetRuntime()).SetMasterVolume(prefs.GetFloat(PropertiesKeys::Volume, 1.0f));
}

void kx_RoomSettings::OnUpdate() {
    // Only free-for-all shows a leader; the name is the one the menu holds in PlayerStar, written
    // again on each update.
    if (m_GameMode != GameMode::FFA) return;
    kx_UIReferences* hud = kx_UIReferences::Instance();
    const kx_RoomMenu* menu = kx_RoomMenu::Instance();
    if (hud && menu)
        kx_UIReferences::SetText(hud->FFAScoreText,
                                 fmt::format(fmt::runtime(kx_GameTexts::PlayerStart), menu->PlayerStar));
}

void kx_RoomSettings::OnTovoCustomRoomPropertiesChanged(const platform::PropertyMap& changed) {
    // A new round resets both scores in one change: each key it holds is read, so neither
    // score stays stale.
    if (changed.contains(PropertiesKeys::Team1Score)) Team_1_Score = MatchRoom::RoomScore(Team::Delta);
    if (changed.contains(PropertiesKeys::Team2Score)) Team_2_Score = MatchRoom::RoomScore(Team::Recon);
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) {
        kx_UIReferences::SetText(hud->Team1ScoreText, std::to_string(Team_1_Score));
        kx_UIReferences::SetText(hud->Team2ScoreText, std::to_string(Team_2_Score));
    }
    // Runs after both scores are refreshed, so a change that carries the two of them is judged on
    // the new pair.
    CheckScore();
}

void kx_RoomSettings::CheckScore() {
    if (MaxKills < 1) return;  // no limit
    kx_RoundTime* clock = kx_RoundTime::Instance();
    // Until the new round's stamp arrives the scores may still be the old round's.
    if (!clock || clock->AwaitingStamp()) return;
    // In this mode MaxKills limits one player's or bot's kills, and the team scores are not looked
    // at. With a limit of 20, 19 kills let the round go on and 20 end it.
    if (m_GameMode == GameMode::FFA) {
        const kx_RoomMenu* menu = kx_RoomMenu::Instance();
        const platform::NetPlayer* star = menu ? menu->GetPlayerStar() : nullptr;
        if (star && MatchRoom::PlayerInt(*star, PropertiesKeys::KillsKey) >= MaxKills)
            return clock->FinishRound();
        if (BestBotAtLimit()) clock->FinishRound();
        return;
    }
    if (Team_1_Score >= MaxKills) clock->FinishRound();
    // Both lines may call FinishRound in one check; the second call returns at once because the
    // first has set isFinish.
    if (Team_2_Score >= MaxKills) clock->FinishRound();
}

const BotsStats* kx_RoomSettings::BestBotAtLimit() const {
    const kx_AIMananger* bots = kx_AIMananger::Instance();
    // Null covers several cases: no limit, no bot manager, bots switched off, or a best bot still
    // below the limit.
    if (MaxKills < 1 || !bots || !bots->BotsActive) return nullptr;
    const BotsStats* best = bots->GetBotWithMoreKills();
    return best && best->Kills >= MaxKills ? best : nullptr;
}

// Must be called before ResetRoom, since it works from the current kills and scores.
std::string kx_RoomSettings::GetWinnerName() const {
    if (m_GameMode == GameMode::FFA) {
        if (const BotsStats* bot = BestBotAtLimit()) return bot->Name;
        const kx_RoomMenu* menu = kx_RoomMenu::Instance();
        // A round ended by its clock goes to a bot only when it out-killed every player.
        const platform::NetPlayer* star = menu ? menu->GetPlayerStar() : nullptr;
        const kx_AIMananger* bots = kx_AIMananger::Instance();
        const BotsStats* best = bots && bots->BotsActive ? bots->GetBotWithMoreKills() : nullptr;
        // Without a leading player the bot is compared with 0, so a bot without kills does not
        // win. With the player at 7, a bot at 7 loses to the player and a bot at 8 is named.
        const int starKills = star ? MatchRoom::PlayerInt(*star, PropertiesKeys::KillsKey) : 0;
        if (best && best->Kills > starKills) return best->Name;
        return menu ? menu->PlayerStar : std::string();
    }
    const kx_GameData* data = kx_GameData::Instance();
    // The names come from the game data, with fixed ones when it is absent; equal scores fall
    // through to the no-winner text.
    if (Team_1_Score > Team_2_Score) return data ? data->Team1Name : std::string("Delta");
    if (Team_1_Score < Team_2_Score) return data ? data->Team2Name : std::string("Recon");
    return std::string(kx_GameTexts::NoOneWonName);
}

}  // namespace skirmish

/*
 * Works out the local player's result, writes it to the summary texts and takes the player out of
 * the match. CollectData fills Last and the texts and hands over the coins, while Show reveals the
 * panel and starts the countdown, so a full summary needs both. The lobby button and the countdown
 * both end in GoToLobby.
 */
#include "match/kx_GameFinish.h"

#include <fmt/format.h>
#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "match/kx_RoomSettings.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace skirmish {

namespace {

// The unsigned char parameter matters: std::toupper is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

}  // namespace

// 7 kills and 2 deaths give 3, 5 and 0 give 5, 0 and 3 give -3. Zero deaths never reach the
// division.
int kx_GameFinish::KillDeathRatio(int kills, int deaths) {
    if (kills >= 1 && deaths >= 1) return kills / deaths;
    return kills - deaths;
}

// With a coin value of 1000, a total of 2500 gives 2 coins and exactly 1000 gives none. A coin
// value of 0 fails the test before the division.
int kx_GameFinish::CoinsFor(int total, int coinScoreValue) {
    if (total >= 1 && coinScoreValue >= 1 && total > coinScoreValue) return total / coinScoreValue;
    return 0;
}

// Show may run before Start; hiding the panel then would undo it.
void kx_GameFinish::Start() {
    if (!m_shown) kx_UIReferences::Show(Content, false);
    if (LobbyButton) m_lobbyButton = {LobbyButton->onClick, [this] { GoToLobby(); }};
}

// Without a local player nothing is written and Last keeps its earlier figures.
void kx_GameFinish::CollectData() {
    const platform::NetPlayer* local = MatchRoom::Client().LocalPlayer();
    if (!local) return;
    kx_GameData* data = kx_GameData::Instance();
    const ScoreRewards rewards = data ? data->ScoreReward : ScoreRewards{};
    const kx_GameManager* manager = kx_GameManager::Instance();
    const kx_RoomSettings* settings = kx_RoomSettings::Instance();

    Summary s;
    s.kills = MatchRoom::PlayerInt(*local, PropertiesKeys::KillsKey);
    s.deaths = MatchRoom::PlayerInt(*local, PropertiesKeys::DeathsKey);
    s.score = MatchRoom::PlayerInt(*local, PropertiesKeys::ScoreKey);
    s.kdr = KillDeathRatio(s.kills, s.deaths);
    s.timePlayed = manager ? static_cast<int>(std::lround(manager->PlayedTime())) : 0;
    // Free for all compares the winner's name; the other modes compare team scores. Equal scores
    // satisfy neither test below, so a draw earns no bonus.
    if (settings && MatchRoom::RoomMode() == GameMode::FFA) {
        if (settings->GetWinnerName() == local->NickName) s.winBonus = rewards.ScoreForWinMatch;
    } else if (settings) {
        const Team team = MatchRoom::PlayerTeam(*local);
        const bool deltaWon = settings->Team_1_Score > settings->Team_2_Score && team == Team::Delta;
        const bool reconWon = settings->Team_1_Score < settings->Team_2_Score && team == Team::Recon;
        if (deltaWon || reconWon) s.winBonus = rewards.ScoreForWinMatch;
    }
    // timePlayed is in whole seconds, so 90 seconds at 2 points each add 180. With a score of 500
    // and a win bonus of 100 the total is 780.
    s.timeBonus = s.timePlayed * rewards.ScorePerTimePlayed;
    s.total = s.timeBonus + s.score + s.winBonus;
    s.coins = CoinsFor(s.total, data ? data->VirtualCoins.CoinScoreValue : 0);
    Last = s;

    const int headshots = manager ? manager->Headshots : 0;
    const auto line = [](std::string_view label, int value) {
        return fmt::format("{0}: <b>{1}</b>", Upper(label), value);
    };
    kx_UIReferences::SetText(PlayerNameText, local->NickName);
    kx_UIReferences::SetText(KillsText, line(kx_GameTexts::Kills, s.kills));
    kx_UIReferences::SetText(DeathsText, line(kx_GameTexts::Deaths, s.deaths));
    // Headshot points have their own line, so they are taken out of the displayed score: 500 with
    // 3 headshots at 50 shows 350 here and +150 there. The total still uses the full 500.
    kx_UIReferences::SetText(ScoreText,
                             line(kx_GameTexts::Score, s.score - headshots * rewards.ScorePerHeadShot));
    kx_UIReferences::SetText(WinScoreText, fmt::format(fmt::runtime(kx_GameTexts::WinMatch), s.winBonus));
    kx_UIReferences::SetText(KDRText, fmt::format("{0}\n<size=10>KDR</size>", s.kdr));
    // 125 seconds read 02:05.
    kx_UIReferences::SetText(TimePlayedText,
                             fmt::format("{0} <b>{1:02}:{2:02}</b> +{3}", Upper(kx_GameTexts::TimePlayed),
                                         s.timePlayed / 60, s.timePlayed % 60, s.timeBonus));
    kx_UIReferences::SetText(HeadshotsText, fmt::format("{0} <b>{1}</b> +{2}", Upper(kx_GameTexts::HeadShot),
                                                        headshots, headshots * rewards.ScorePerHeadShot));
    kx_UIReferences::SetText(
        TotalScoreText, fmt::format("{0}\n<size=9>{1}</size>", s.total, Upper(kx_GameTexts::TotalScore)));
    kx_UIReferences::SetText(CoinsText, fmt::format("+{0}\n<size=9>COINS</size>", s.coins));
    // No earlier call is remembered here: a second CollectData would hand the coins over again.
    if (s.coins >= 1 && data) {
        data->VirtualCoins.SetCoins(s.coins, local->NickName);
    }
}

void kx_GameFinish::Show() {
    m_shown = true;
    kx_UIReferences::Show(Content, true);
    After(kAutoLeaveSeconds, [this] { GoToLobby(); });
}

bool kx_GameFinish::Shown() const {
    return m_shown;
}

// A connected client just leaves the room and requests no scene here; the direct load of the menu
// is for a client that has already lost its connection.
void kx_GameFinish::GoToLobby() {
    StopAllSequences();
    if (MatchRoom::Client().IsConnected()) {
        MatchRoom::Client().LeaveRoom();
        return;
    }
    const kx_GameData* data = kx_GameData::Instance();
    GetRuntime().RequestSceneLoad(data ? data->MainMenuScene : std::string("MainMenu"));
}

void kx_GameFinish::ReadFields(platform::FieldReader& fields) {
    fields.Read("PlayerNameText", PlayerNameText);
    fields.Read("KillsText", KillsText);
    fields.Read("DeathsText", DeathsText);
    fields.Read("ScoreText", ScoreText);
    fields.Read("KDRText", KDRText);
    fields.Read("TimePlayedText", TimePlayedText);
    fields.Read("WinScoreText", WinScoreText);
    fields.Read("HeadshotsText", HeadshotsText);
    fields.Read("TotalScoreText", TotalScoreText);
    fields.Read("CoinsText", CoinsText);
    fields.Read("Content", Content);
    fields.Read("LobbyButton", LobbyButton);
}

}  // namespace skirmish

// The hub's scoreboard (rows for players and bots, sorted by score) and the placing of kill-feed
// lines and local kill notices.
#include "bots/kx_AIMananger.h"
#include "hud/HudNotices.h"
#include "hud/kx_GameTexts.h"
#include "hud/kx_PlayerScoreboardUI.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>

namespace skirmish {
namespace {

// Builds `templateName` under `panel` (the newest on top when asked) and returns its component
// T; a missing template, or one without T, is logged and gives none.
template <typename T>
T* MakeUnder(const std::string& templateName, platform::SceneObject* panel, bool onTop) {
    // A null panel gives null before anything is built, which lets SetKillFeed use KillfeedPanel
    // without a check of its own once a line has come back.
    if (!panel) return nullptr;
    platform::Runtime& runtime = platform::Runtime::Current();
    auto made = runtime.Content().Instantiate(templateName, &panel->GetTransform());
    if (!made) {
        platform::LogWarning("HUD template \"{}\": {}", templateName, made.Error().ToString());
        return nullptr;
    }
    // Newest-on-top is done by sibling order alone. Without the move the object keeps the place
    // that Instantiate gave it.
    if (onTop) made.Value()->GetTransform().SetAsFirstSibling();
    T* component = made.Value()->GetComponent<T>();
    if (!component) {
        platform::LogWarning("HUD template \"{}\" lacks its {}", templateName,
                             platform::TypeInfoOf<T>().name);
        // The instance already hangs under the panel at this point, so it has to be destroyed or
        // an empty entry would stay on screen. The component is null here, and that null is what
        // the caller gets.
        runtime.GetScene().Destroy(*made.Value());
    }
    return component;
}

}  // namespace

// Cancels the running timer first, so that repeated calls leave one refresh going. With firstAfter
// 0 the board is filled at once and the timer's first run comes after 1.0; with 0.5 nothing is
// filled here and the first run comes after 0.5.
void kx_UIReferences::StartScoreboardRefresh(float firstAfter) {
    m_refresh.Cancel();
    if (firstAfter <= 0.0f) UpdateScoreboard();
    m_refresh = Every(1.0f, firstAfter <= 0.0f ? 1.0f : firstAfter, [this] { UpdateScoreboard(); });
}

void kx_UIReferences::StopScoreboardRefresh() {
    m_refresh.Cancel();
}

// Rows are matched by the name of their scene object, the same key for players (RowName) and bots
// (the record's Name). Handles whose row is gone are skipped, and null means that no row has that
// name.
kx_PlayerScoreboardUI* kx_UIReferences::FindRow(const std::string& name) const {
    for (const auto& row : cachePlayerScoreboard)
        if (row && row->Object().Name() == name) return row.Get();
    return nullptr;
}

// In FFA the team is ignored and all rows share one panel. In other modes Delta gets Team1Panel
// and every other value gets Team2Panel.
platform::SceneObject* kx_UIReferences::PanelFor(Team team) const {
    if (MatchRoom::RoomMode() == GameMode::FFA) return TeamFFAPanel.Get();
    return team == Team::Delta ? Team1Panel.Get() : Team2Panel.Get();
}

// A player's row is made with a null bot and a bot's row with a null player. The row enters the
// cache after Init, and a row that could not be built is not cached, so for a player the next
// UpdateScoreboard tries again.
kx_PlayerScoreboardUI* kx_UIReferences::MakeRow(const platform::NetPlayer* player, const BotsStats* bot,
                                                Team team) {
    kx_PlayerScoreboardUI* row =
        MakeUnder<kx_PlayerScoreboardUI>(PlayerScoreboardPrefab, PanelFor(team), false);
    if (!row) return nullptr;
    row->Init(player, *this, bot);
    cachePlayerScoreboard.emplace_back(*row);
    return row;
}

void kx_UIReferences::RemoveUIPlayer(kx_PlayerScoreboardUI& row) {
    // The handle leaves the cache before the object is destroyed, so FindRow and SortRows cannot
    // meet the row afterwards.
    std::erase_if(cachePlayerScoreboard, [&row](const auto& r) { return r.Get() == &row; });
    GetScene().Destroy(row.Object());
}

// One full pass: drop dead handles, refresh or make the player rows, then the bot rows, then sort.
// Sorting comes last because it needs the rows made in this pass and the scores just refreshed.
void kx_UIReferences::UpdateScoreboard() {
    std::erase_if(cachePlayerScoreboard, [](const auto& row) { return !row || row->IsBeingDestroyed(); });
    int spectators = 0;
    for (const platform::NetPlayer* player : MatchRoom::Players()) {
        const Team team = MatchRoom::PlayerTeam(*player);
        // Players without a team are counted as spectators and get no row.
        if (team == Team::None) {
            ++spectators;
            continue;
        }
        // The loop walks the room's players and not the cache, so RemoveUIPlayer may erase from
        // the cache in the middle of it.
        if (kx_PlayerScoreboardUI* row = FindRow(kx_PlayerScoreboardUI::RowName(*player))) {
            // A row that no longer fits (team changed) goes; the next pass makes it again.
            if (!row->Refresh()) RemoveUIPlayer(*row);
            continue;
        }
        MakeRow(player, nullptr, team);
    }
    UpdateBotRows();
    SetText(SpectatorsCountText, fmt::format(fmt::runtime(kx_GameTexts::Spectators), spectators));
    SortRows();
}

// The first pass that finds active bots with statistics makes a row for each record, and later
// passes only update the rows found by name.
void kx_UIReferences::UpdateBotRows() {
    const kx_AIMananger* bots = kx_AIMananger::Instance();
    // Leaving here keeps botsScoreInstance false, so the one-time creation waits until there are
    // records to make rows from.
    if (!bots || !bots->BotsActive || bots->BotsStatistics.empty()) return;
    for (const BotsStats& record : bots->BotsStatistics) {
        if (!botsScoreInstance) {
            MakeRow(nullptr, &record, record.Team);
        } else if (kx_PlayerScoreboardUI* row = FindRow(record.Name)) {
            // The new record must be in place before InitBot is called, since the call itself
            // passes no data.
            row->Bot = record;
            row->InitBot();
        }
    }
    // Bot rows are made once per scene: a bot that comes later gets none.
    botsScoreInstance = true;
}

void kx_UIReferences::RemoveUIBot(const std::string& Name) {
    if (kx_PlayerScoreboardUI* row = FindRow(Name)) RemoveUIPlayer(*row);
}

// Gives for each row the child index it should take, highest key first. For keys {5, 9, 5} the
// ascending order is {0, 2, 1}, and counting places from the bottom gives {2, 0, 1}: the 9 goes on
// top, and of two equal scores the later row stands higher.
std::vector<int> kx_UIReferences::ScoreboardOrder(const std::vector<int>& keys) {
    std::vector<int> byScore(keys.size());
    std::iota(byScore.begin(), byScore.end(), 0);
    std::stable_sort(byScore.begin(), byScore.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    std::vector<int> child(keys.size());
    const int n = static_cast<int>(keys.size());
    for (int i = 0; i < n; ++i) child[byScore[i]] = n - 1 - i;
    return child;
}

void kx_UIReferences::SortRows() {
    const auto place = [](const std::vector<kx_PlayerScoreboardUI*>& rows) {
        std::vector<int> keys;
        keys.reserve(rows.size());
        for (const kx_PlayerScoreboardUI* row : rows) keys.push_back(row->GetScore());
        const std::vector<int> order = ScoreboardOrder(keys);
        // Placing from the top child down keeps each SetSiblingIndex from moving rows already placed.
        std::vector<int> byChild(rows.size());
        // Inverts the order, from "row i goes to child c" to "child c is row i", so that the
        // placing loop can run by child. The order {2, 0, 1} becomes {1, 2, 0}.
        for (std::size_t i = 0; i < rows.size(); ++i) byChild[order[i]] = static_cast<int>(i);
        for (std::size_t c = 0; c < rows.size(); ++c)
            rows[byChild[c]]->GetTransform().SetSiblingIndex(static_cast<int>(c));
    };
    const bool ffa = MatchRoom::RoomMode() == GameMode::FFA;
    std::vector<kx_PlayerScoreboardUI*> all, delta, recon;
    for (const auto& handle : cachePlayerScoreboard) {
        kx_PlayerScoreboardUI* row = handle.Get();
        // Rows on their way out are left aside so that they take up no place among the living
        // ones.
        if (!row || row->IsBeingDestroyed()) continue;
        all.push_back(row);
        if (row->GetTeam() == Team::Delta) delta.push_back(row);
        if (row->GetTeam() == Team::Recon) recon.push_back(row);
    }
    // FFA rows lie under one panel and are ranked together. In team modes the child indexes start
    // at 0 in each panel, so each team is ranked by itself.
    if (ffa) return place(all);
    place(delta);
    place(recon);
}

// Handles are checked because the cache is cleared of dead rows in UpdateScoreboard and not here.
void kx_UIReferences::RefreshKickButtons() {
    for (const auto& row : cachePlayerScoreboard)
        if (row) row->RefreshKickButton();
}

void kx_UIReferences::SetKillFeed(const KillFeed& feed) {
    kx_KillFeedUI* line = MakeUnder<kx_KillFeedUI>(KillfeedPrefab, KillfeedPanel.Get(), true);
    if (!line) return;
    line->Init(feed);
    // Only the newest lines stay, so a busy feed never runs down over the touch controls.
    const auto& lines = KillfeedPanel->GetTransform().Children();
    // The new line was made first sibling, so the children from index KillfeedMaxLines onward are
    // the oldest.
    for (std::size_t i = KillfeedMaxLines; i < lines.size(); ++i) GetScene().Destroy(lines[i]->Object());
}

void kx_UIReferences::SetLocalKillFeed(const LocalKillInfo& info, kx_KillFeed::LocalKillDisplay display) {
    if (display == kx_KillFeed::LocalKillDisplay::Individual) {
        kx_LocalKillUI* notice = LocalKillIndividual.Get();
        const kx_KillFeed* feed = kx_KillFeed::Find();
        // The single notice is reused for every kill. Its show time comes from the kill feed when
        // one exists, else it is 3.0.
        if (notice) notice->InitIndividual(info, feed ? feed->IndividualShowTime : 3.0f);
        return;
    }
    // The kill entry ends up above its bonus entry.
    for (const bool bonus : {true, false}) {
        // The bonus entry exists for head shots alone; other kills make just the kill entry.
        if (bonus && !info.HeadShot) continue;
        if (auto* entry = MakeUnder<kx_LocalKillUI>(LocalKillPrefab, LocalKillPanel.Get(), true))
            entry->InitMultiple(info, bonus);
    }
}

void kx_UIReferences::AddLeftNotifier(const std::string& text) {
    if (auto* notice = MakeUnder<kx_UILeftNotifier>(LeftNotifierPrefab, LeftNotifierPanel.Get(), false))
        notice->SetInfo(UpperText(text), kLeftNotifierTime);
}

}  // namespace skirmish

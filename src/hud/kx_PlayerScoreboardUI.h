#pragma once
// One scoreboard row: a player's or a bot's name, kills, deaths and score, and, on the master
// client, a kick button for the other players' rows.
#include "bots/BotsStats.h"
#include "match/MatchTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/net/NetTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <optional>
#include <string>

namespace skirmish {

class kx_UIReferences;

class kx_PlayerScoreboardUI : public platform::Component {
public:
    platform::Handle<platform::Text> NameText;
    platform::Handle<platform::Text> KillsText;
    platform::Handle<platform::Text> DeathsText;
    platform::Handle<platform::Text> ScoreText;
    platform::Handle<platform::Button> KickButton;
    platform::Handle<platform::Image> LevelIcon;
    platform::Handle<platform::Image> BackgroundImage;
    // The row's player by actor number (0 for a bot row): the player record itself may go.
    platform::ActorNumber cachePlayer = 0;
    platform::Handle<kx_UIReferences> UIReference;
    Team InitTeam = Team::None;
    std::optional<BotsStats> Bot;

    // A player row (player given) or a bot row (record given).
    void Init(const platform::NetPlayer* player, kx_UIReferences& uir, const BotsStats* bot);
    void InitBot();
    // Re-reads the row; false when the row has gone (its player left or changed team).
    bool Refresh();
    // Shown on the master client only, never on the own row nor on bot rows; follows the
    // master client as it changes.
    void RefreshKickButton();
    void OnClick();
    void Kick();

    bool IsBot() const { return Bot.has_value(); }
    int GetScore() const;
    Team GetTeam() const { return InitTeam; }
    // The name a row is found again by: nickname and actor number, or the bot's name.
    static std::string RowName(const platform::NetPlayer& player);

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    const platform::NetPlayer* Player() const;
    void FillPlayer(const platform::NetPlayer& player);
};

}  // namespace skirmish

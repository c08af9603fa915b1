/*
 * Fills one scoreboard row and keeps it current. Init binds the row to a player or to a copy of a
 * bot's record and notes the team; Refresh then rewrites the texts and returns false once the row
 * no longer fits its player. A player is looked up by actor number at each use, so a departed one
 * shows up as null. Both fill paths end by deciding whether the kick button is visible.
 */
#include "hud/kx_PlayerScoreboardUI.h"

#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "match/PropertiesKeys.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkClient.h"

namespace skirmish {

void kx_PlayerScoreboardUI::ReadFields(platform::FieldReader& fields) {
    fields.Read("NameText", NameText);
    fields.Read("KillsText", KillsText);
    fields.Read("DeathsText", DeathsText);
    fields.Read("ScoreText", ScoreText);
    fields.Read("KickButton", KickButton);
    fields.Read("LevelIcon", LevelIcon);
}

void kx_PlayerScoreboardUI::Awake() {
    if (!BackgroundImage) BackgroundImage = Object().GetComponent<platform::Image>();
    if (platform::Button* kick = KickButton.Get()) kick->onClick.Subscribe([this] { Kick(); });
    if (platform::Button* row = Object().GetComponent<platform::Button>())
        row->onClick.Subscribe([this] { OnClick(); });
}

std::string kx_PlayerScoreboardUI::RowName(const platform::NetPlayer& player) {
    // The actor number keeps rows apart when nicknames match: two players called Ann with actors 3
    // and 5 become Ann3 and Ann5.
    return player.NickName + std::to_string(player.ActorNumber);
}

const platform::NetPlayer* kx_PlayerScoreboardUI::Player() const {
    return cachePlayer ? MatchRoom::Client().Player(cachePlayer) : nullptr;
}

void kx_PlayerScoreboardUI::Init(const platform::NetPlayer* player, kx_UIReferences& uir,
                                 const BotsStats* bot) {
    UIReference = uir;
    // Repeated from Awake so that the row can be filled even if Awake has not run yet.
    if (!BackgroundImage) BackgroundImage = Object().GetComponent<platform::Image>();
    if (!player) {
        // The record is copied, so the row does not depend on the caller's object afterwards. With
        // neither a player nor a record, Bot is empty and InitBot writes nothing.
        Bot = bot ? std::optional<BotsStats>(*bot) : std::nullopt;
        InitBot();
        return;
    }
    cachePlayer = player->ActorNumber;
    Object().SetName(RowName(*player));
    if (player->IsLocal) {
        if (platform::Image* background = BackgroundImage.Get()) background->color.a = 0.35f;
    }
    // Refresh compares against this team, so it must be set before the first Refresh.
    InitTeam = MatchRoom::PlayerTeam(*player);
    FillPlayer(*player);
}

void kx_PlayerScoreboardUI::FillPlayer(const platform::NetPlayer& player) {
    kx_UIReferences::SetText(NameText, PlayerProperties::NickNameAndRole(player));
    kx_UIReferences::SetText(KillsText,
                             std::to_string(MatchRoom::PlayerInt(player, PropertiesKeys::KillsKey)));
    kx_UIReferences::SetText(DeathsText,
                             std::to_string(MatchRoom::PlayerInt(player, PropertiesKeys::DeathsKey)));
    kx_UIReferences::SetText(ScoreText,
                             std::to_string(MatchRoom::PlayerInt(player, PropertiesKeys::ScoreKey)));
    // Player levels have no catalogue yet: the row shows no level icon.
    if (platform::Image* icon = LevelIcon.Get()) icon->Object().SetActive(false);
    // Deciding again on each fill lets the button follow a change of master at the next Refresh.
    RefreshKickButton();
}

void kx_PlayerScoreboardUI::InitBot() {
    if (!Bot) return;
    Object().SetName(Bot->Name);
    kx_UIReferences::SetText(NameText, Bot->Name);
    kx_UIReferences::SetText(KillsText, std::to_string(Bot->Kills));
    kx_UIReferences::SetText(DeathsText, std::to_string(Bot->Deaths));
    kx_UIReferences::SetText(ScoreText, std::to_string(Bot->Score));
    InitTeam = Bot->Team;
    RefreshKickButton();
}

bool kx_PlayerScoreboardUI::Refresh() {
    if (IsBot()) {
        // This repaints from the row's own copy; new numbers appear only after Bot itself has been
        // updated.
        InitBot();
        return true;
    }
    const platform::NetPlayer* player = Player();
    // The test comes before any text is written, so a stale row keeps its last content while the
    // caller decides what to do with it.
    if (!player || MatchRoom::PlayerTeam(*player) != InitTeam) return false;
    FillPlayer(*player);
    return true;
}

void kx_PlayerScoreboardUI::RefreshKickButton() {
    platform::Button* kick = KickButton.Get();
    if (!kick) return;
    const platform::NetPlayer* player = Player();
    const kx_GameData* data = kx_GameData::Instance();
    // kx_GameData may be absent, in which case the button stays hidden.
    const bool show =
        !IsBot() && player && !player->IsLocal && MatchRoom::IsMaster() && data && data->MasterCanKickPlayers;
    kick->Object().SetActive(show);
}

int kx_PlayerScoreboardUI::GetScore() const {
    if (IsBot()) return Bot->Score;
    const platform::NetPlayer* player = Player();
    // A player who has left scores 0, so sorting by score still works before the row is removed.
    return player ? MatchRoom::PlayerInt(*player, PropertiesKeys::ScoreKey) : 0;
}

void kx_PlayerScoreboardUI::OnClick() {
    const platform::NetPlayer* player = Player();
    // The popup opens for other human players; clicks on a bot's row or the local player's own row
    // do nothing.
    if (IsBot() || !player || player->IsLocal) return;
    if (kx_UIReferences* hub = UIReference.Get()) hub->OpenScoreboardPopUp(true, player);
}

void kx_PlayerScoreboardUI::Kick() {
    const platform::NetPlayer* player = Player();
    // Checked again at the click, because the player may have left or the master changed since the
    // button was last refreshed.
    if (!player || !MatchRoom::IsMaster()) return;
    platform::EventOptions options;
    // The event has an empty payload: being its one target is what tells the receiver that it is
    // meant.
    options.TargetActors = {player->ActorNumber};
    MatchRoom::Client().RaiseEvent(static_cast<std::uint8_t>(PropertiesKeys::KickPlayerEvent),
                                   platform::Variant(), options);
}

}  // namespace skirmish

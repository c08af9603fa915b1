/*
 * Turns names into texts at run time, for callers that hold a field's name as a string, and draws
 * bot names. A fixed table pairs each listed name with the matching constant, and ByName walks it
 * from the top. Both functions hand out views of string literals, so a result stays valid for the
 * whole run and needs no freeing. Neither keeps state of its own; RandomName only advances the
 * generator it is given.
 */
#include "hud/kx_GameTexts.h"

#include <utility>

namespace skirmish {
namespace {

using T = kx_GameTexts;

// The key is written out by hand beside the constant, so a text added to the struct stays unknown
// to ByName until it gets a row here. Odd spellings such as HeatShotBonus and ServerMesagge are
// part of the key and must match the content files.
constexpr std::pair<std::string_view, std::string_view> kByName[] = {
    {"Players", T::Players},
    {"TDM", T::TDM},
    {"FFA", T::FFA},
    {"CTF", T::CTF},
    {"SND", T::SND},
    {"CP", T::CP},
    {"GR", T::GR},
    {"LSM", T::LSM},
    {"PickUpMedicalKit", T::PickUpMedicalKit},
    {"PickUpAmmoKit", T::PickUpAmmoKit},
    {"PickUpWeapon", T::PickUpWeapon},
    {"PickUpWeaponEquipped", T::PickUpWeaponEquipped},
    {"PlayerStart", T::PlayerStart},
    {"Killed", T::Killed},
    {"HeadShot", T::HeadShot},
    {"JoinedInMatch", T::JoinedInMatch},
    {"LeftOfMatch", T::LeftOfMatch},
    {"CommittedSuicide", T::CommittedSuicide},
    {"DeathByFall", T::DeathByFall},
    {"KilledEnemy", T::KilledEnemy},
    {"HeatShotBonus", T::HeatShotBonus},
    {"JoinIn", T::JoinIn},
    {"GRPlayerWinning", T::GRPlayerWinning},
    {"NoLimit", T::NoLimit},
    {"Spectating", T::Spectating},
    {"KillingInAction", T::KillingInAction},
    {"ServerMesagge", T::ServerMesagge},
    {"OpenChatStart", T::OpenChatStart},
    {"NoOneWonName", T::NoOneWonName},
    {"AFKWarning", T::AFKWarning},
    {"FinalOneMatch", T::FinalOneMatch},
    {"FinalRounds", T::FinalRounds},
    {"FinalWinner", T::FinalWinner},
    {"NoRoomsCreated", T::NoRoomsCreated},
    {"Spectators", T::Spectators},
    {"WaitingPlayers", T::WaitingPlayers},
    {"RespawnIn", T::RespawnIn},
    {"LoadingLocalContent", T::LoadingLocalContent},
    {"ConnectingToGameServer", T::ConnectingToGameServer},
    {"DisconnectCause", T::DisconnectCause},
    {"CaptureTheFlag", T::CaptureTheFlag},
    {"ObtainedFlag", T::ObtainedFlag},
    {"CoverPointTime", T::CoverPointTime},
    {"FireTypeAuto", T::FireTypeAuto},
    {"FireTypeSemi", T::FireTypeSemi},
    {"FireTypeSingle", T::FireTypeSingle},
    {"RoomsCreated", T::RoomsCreated},
    {"PlayersOnline", T::PlayersOnline},
    {"PlayersPlaying", T::PlayersPlaying},
    {"PlayersInLobby", T::PlayersInLobby},
    {"KickConfirmation", T::KickConfirmation},
    {"KickFailed", T::KickFailed},
    {"VoteBy", T::VoteBy},
    {"KickQuestion", T::KickQuestion},
    {"YouVote", T::YouVote},
    {"Kills", T::Kills},
    {"Deaths", T::Deaths},
    {"Score", T::Score},
    {"TimePlayed", T::TimePlayed},
    {"WinMatch", T::WinMatch},
    {"TotalScore", T::TotalScore},
};

}  // namespace

// The match is exact and case-sensitive: "Kills" gives a text, "kills" gives none.
std::optional<std::string_view> kx_GameTexts::ByName(std::string_view fieldName) {
    for (const auto& [name, text] : kByName) {
        if (name == fieldName) return text;
    }
    return std::nullopt;
}

// The index must stay within 0 to 86 for the 87 names. The bound comes from the array's size, so
// it follows when the list grows. Draws are independent, so two bots can get the same name.
std::string_view kx_GameTexts::RandomName(platform::Random& random) {
    return RandomNames[static_cast<std::size_t>(random.Range(0, static_cast<int>(RandomNames.size())))];
}

}  // namespace skirmish

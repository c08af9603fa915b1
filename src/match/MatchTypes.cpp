/*
 * Converts the match enums to and from text and integers. Each enum has one constexpr table of
 * value and name pairs, and three templates search it: NameOf for ToString, FromName for the name
 * lookups, FromInt for the number lookups. Since all directions share a table, a name that
 * ToString writes is the one that the matching name lookup accepts. A new enumerator needs a row
 * here, or it prints as "" and is refused on the way in.
 */
#include "match/MatchTypes.h"

#include <array>
#include <utility>

namespace skirmish {
namespace {

// N must equal the number of rows. Too many rows do not compile, but too few leave entries with
// value 0 and an empty name, which a lookup of "" would then find.
template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, std::string_view>, N>;

// Row order carries no meaning, because the lookups compare values and do not index by them.
constexpr NameTable<Team, 4> kTeams{
    {{Team::None, "None"}, {Team::Delta, "Delta"}, {Team::Recon, "Recon"}, {Team::All, "All"}}};
constexpr NameTable<GameMode, 4> kModes{
    {{GameMode::TDM, "TDM"}, {GameMode::FFA, "FFA"}, {GameMode::CTF, "CTF"}, {GameMode::DM, "DM"}}};
constexpr NameTable<MatchState, 4> kStates{{{MatchState::Starting, "Starting"},
                                            {MatchState::Playing, "Playing"},
                                            {MatchState::Waiting, "Waiting"},
                                            {MatchState::Finishing, "Finishing"}}};
// These spellings are what ToString gives out, so altering one changes the text that readers
// receive.
constexpr NameTable<RoundStyle, 2> kRoundStyles{
    {{RoundStyle::Rounds, "Rounds"}, {RoundStyle::OneMacht, "OneMacht"}}};
// "Recon" is also a team name. The tables are separate, so PlayerClassFromName gives the class and
// TeamFromName the team.
constexpr NameTable<PlayerClass, 4> kClasses{{{PlayerClass::Assault, "Assault"},
                                              {PlayerClass::Recon, "Recon"},
                                              {PlayerClass::Support, "Support"},
                                              {PlayerClass::Engineer, "Engineer"}}};
constexpr NameTable<PlayerState, 6> kPlayerStates{{{PlayerState::Idle, "Idle"},
                                                   {PlayerState::Walking, "Walking"},
                                                   {PlayerState::Running, "Running"},
                                                   {PlayerState::Crouching, "Crouching"},
                                                   {PlayerState::Jumping, "Jumping"},
                                                   {PlayerState::Climbing, "Climbing"}}};
constexpr NameTable<DamageCause, 7> kCauses{{{DamageCause::Player, "Player"},
                                             {DamageCause::Bot, "Bot"},
                                             {DamageCause::Explosion, "Explosion"},
                                             {DamageCause::FallDamage, "FallDamage"},
                                             {DamageCause::Self, "Self"},
                                             {DamageCause::Map, "Map"},
                                             {DamageCause::Fire, "Fire"}}};
constexpr NameTable<GunType, 7> kGunTypes{{{GunType::Shotgun, "Shotgun"},
                                           {GunType::Machinegun, "Machinegun"},
                                           {GunType::Sniper, "Sniper"},
                                           {GunType::Pistol, "Pistol"},
                                           {GunType::Burst, "Burst"},
                                           {GunType::Grenade, "Grenade"},
                                           {GunType::Knife, "Knife"}}};
constexpr NameTable<AmmunitionType, 2> kAmmo{
    {{AmmunitionType::Clips, "Clips"}, {AmmunitionType::Bullets, "Bullets"}}};
// Shares "Idle" and "Running" with PlayerState, so the text alone does not tell which enum it came
// from.
constexpr NameTable<PlayerFPState, 6> kFPStates{{{PlayerFPState::Idle, "Idle"},
                                                 {PlayerFPState::Firing, "Firing"},
                                                 {PlayerFPState::Reloading, "Reloading"},
                                                 {PlayerFPState::Aiming, "Aiming"},
                                                 {PlayerFPState::Running, "Running"},
                                                 {PlayerFPState::FireAiming, "FireAiming"}}};

// A linear search is enough for tables of two to seven rows. A value without a row gives "", not
// an error.
template <typename E, std::size_t N>
std::string_view NameOf(const NameTable<E, N>& table, E value) {
    for (const auto& [member, name] : table) {
        if (member == value) return name;
    }
    return "";
}

// The whole text must match, case included: for the modes, "TDM" gives GameMode::TDM while "tdm"
// and "" give nullopt.
template <typename E, std::size_t N>
std::optional<E> FromName(const NameTable<E, N>& table, std::string_view text) {
    for (const auto& [member, name] : table) {
        if (name == text) return member;
    }
    return std::nullopt;
}

// Guards against numbers from outside: a plain cast would accept any integer, whereas this returns
// only values that have a row.
template <typename E, std::size_t N>
std::optional<E> FromInt(const NameTable<E, N>& table, int value) {
    for (const auto& [member, name] : table) {
        // Compares against the enumerator's real number, so gaps or reordering in the enum do no
        // harm.
        if (static_cast<int>(member) == value) return member;
    }
    return std::nullopt;
}

}  // namespace

// The views returned by these overloads point at string literals, so they stay valid for the whole
// run and need no copy.
std::string_view ToString(Team value) {
    return NameOf(kTeams, value);
}
std::string_view ToString(GameMode value) {
    return NameOf(kModes, value);
}
std::string_view ToString(MatchState value) {
    return NameOf(kStates, value);
}
std::string_view ToString(RoundStyle value) {
    return NameOf(kRoundStyles, value);
}
std::string_view ToString(PlayerClass value) {
    return NameOf(kClasses, value);
}
std::string_view ToString(PlayerState value) {
    return NameOf(kPlayerStates, value);
}
std::string_view ToString(DamageCause value) {
    return NameOf(kCauses, value);
}
std::string_view ToString(GunType value) {
    return NameOf(kGunTypes, value);
}
std::string_view ToString(AmmunitionType value) {
    return NameOf(kAmmo, value);
}
std::string_view ToString(PlayerFPState value) {
    return NameOf(kFPStates, value);
}

// Callers choose what an unknown name means: MatchRoom::RoomMode, for one, turns nullopt into FFA.
std::optional<Team> TeamFromName(std::string_view name) {
    return FromName(kTeams, name);
}
std::optional<GameMode> GameModeFromName(std::string_view name) {
    return FromName(kModes, name);
}
std::optional<GunType> GunTypeFromName(std::string_view name) {
    return FromName(kGunTypes, name);
}
std::optional<AmmunitionType> AmmunitionTypeFromName(std::string_view name) {
    return FromName(kAmmo, name);
}
std::optional<PlayerClass> PlayerClassFromName(std::string_view name) {
    return FromName(kClasses, name);
}
// Takes the enumerator's name, such as "FallDamage", not the wording shown in the kill feed.
std::optional<DamageCause> DamageCauseFromName(std::string_view name) {
    return FromName(kCauses, name);
}

// All ten enums can be read from a number. MatchState, RoundStyle, PlayerState and PlayerFPState
// have no lookup by name here.
std::optional<Team> TeamFromInt(int value) {
    return FromInt(kTeams, value);
}
std::optional<GameMode> GameModeFromInt(int value) {
    return FromInt(kModes, value);
}
std::optional<MatchState> MatchStateFromInt(int value) {
    return FromInt(kStates, value);
}
std::optional<RoundStyle> RoundStyleFromInt(int value) {
    return FromInt(kRoundStyles, value);
}
std::optional<PlayerClass> PlayerClassFromInt(int value) {
    return FromInt(kClasses, value);
}
std::optional<PlayerState> PlayerStateFromInt(int value) {
    return FromInt(kPlayerStates, value);
}
std::optional<DamageCause> DamageCauseFromInt(int value) {
    return FromInt(kCauses, value);
}
std::optional<GunType> GunTypeFromInt(int value) {
    return FromInt(kGunTypes, value);
}
std::optional<AmmunitionType> AmmunitionTypeFromInt(int value) {
    return FromInt(kAmmo, value);
}
// A value survives the trip through int: casting PlayerFPState::Aiming and passing the result here
// gives Aiming back.
std::optional<PlayerFPState> PlayerFPStateFromInt(int value) {
    return FromInt(kFPStates, value);
}

}  // namespace skirmish

#pragma once
// The match vocabulary. Integer values and member names travel on the wire: never renumber.
#include <optional>
#include <string_view>

namespace skirmish {

enum class Team { None = 0, Delta = 1, Recon = 2, All = 3 };
enum class GameMode { TDM = 0, FFA = 1, CTF = 2, DM = 3 };
enum class MatchState { Starting = 0, Playing = 1, Waiting = 2, Finishing = 3 };
enum class RoundStyle { Rounds = 0, OneMacht = 1 };
enum class PlayerClass { Assault = 0, Recon = 1, Support = 2, Engineer = 3 };
enum class PlayerState { Idle = 0, Walking = 1, Running = 2, Crouching = 3, Jumping = 4, Climbing = 5 };
// There is no member with the value 2.
enum class DamageCause { Player = 0, Bot = 1, Explosion = 3, FallDamage = 4, Self = 5, Map = 6, Fire = 7 };
enum class GunType { Shotgun = 0, Machinegun = 1, Sniper = 2, Pistol = 3, Burst = 4, Grenade = 5, Knife = 6 };
enum class AmmunitionType { Clips = 0, Bullets = 1 };
// Upper-body state of the first-person weapon, streamed as an integer; 5 to 8 are unused.
enum class PlayerFPState { Idle = 0, Firing = 1, Reloading = 2, Aiming = 3, Running = 4, FireAiming = 9 };

// Member names, as they travel in properties ("Delta", "CTF") and appear in content files.
std::string_view ToString(Team value);
std::string_view ToString(GameMode value);
std::string_view ToString(MatchState value);
std::string_view ToString(RoundStyle value);
std::string_view ToString(PlayerClass value);
std::string_view ToString(PlayerState value);
std::string_view ToString(DamageCause value);
std::string_view ToString(GunType value);
std::string_view ToString(AmmunitionType value);
std::string_view ToString(PlayerFPState value);

// Exact member name to value; none for any other text.
std::optional<Team> TeamFromName(std::string_view name);
std::optional<GameMode> GameModeFromName(std::string_view name);
std::optional<GunType> GunTypeFromName(std::string_view name);
std::optional<AmmunitionType> AmmunitionTypeFromName(std::string_view name);
std::optional<PlayerClass> PlayerClassFromName(std::string_view name);
std::optional<DamageCause> DamageCauseFromName(std::string_view name);

// Integer value to member, for values that arrive from outside; none when out of range.
std::optional<Team> TeamFromInt(int value);
std::optional<GameMode> GameModeFromInt(int value);
std::optional<MatchState> MatchStateFromInt(int value);
std::optional<RoundStyle> RoundStyleFromInt(int value);
std::optional<PlayerClass> PlayerClassFromInt(int value);
std::optional<PlayerState> PlayerStateFromInt(int value);
std::optional<DamageCause> DamageCauseFromInt(int value);
std::optional<GunType> GunTypeFromInt(int value);
std::optional<AmmunitionType> AmmunitionTypeFromInt(int value);
std::optional<PlayerFPState> PlayerFPStateFromInt(int value);

}  // namespace skirmish

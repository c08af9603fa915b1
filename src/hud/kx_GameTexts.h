/*
 * Defines the wording as compile-time views that code reads straight from the struct, while
 * content files reach it by name through ByName. The views point at string literals, so they can
 * be copied, stored and returned without any thought for lifetime. Nothing here changes at run
 * time, so there is no set-up and no order of calls to respect. UpperText is the exception to the
 * plain views: it builds a new string, which the caller owns.
 */
#pragma once
// Every text the player reads, in one table: one language, fixed for the whole run. Readers
// fill the numbered placeholders ({0}..{3}) with fmt::format(fmt::runtime(text), ...) where
// they use a text. Header-only constants, so any game folder can read them without linking.
#include "platform/core/Random.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace skirmish {

// Holds only static members, so no object of it is needed. A static constexpr member is implicitly
// inline, which lets many source files include this header without duplicate definitions.
struct kx_GameTexts {
    static constexpr std::string_view Players = "Players";
    static constexpr std::string_view TDM = "Team Death Match";
    static constexpr std::string_view FFA = "Free For All";
    static constexpr std::string_view CTF = "Capture The Flag";
    static constexpr std::string_view SND = "Search And Destroy";
    static constexpr std::string_view CP = "Cover Point";
    static constexpr std::string_view GR = "Gun Race";
    static constexpr std::string_view LSM = "Last Man Standing";
    // Texts without a placeholder can be shown as they are; those with one must pass through fmt
    // first, or the player sees the braces.
    static constexpr std::string_view PickUpMedicalKit = "Pick up medical kit";
    static constexpr std::string_view PickUpAmmoKit = "Pick up Ammo";
    // The tags are rich text for the text widget, and fmt copies them unchanged because only
    // braces mean something to it. A literal brace in any formatted text would have to be doubled.
    static constexpr std::string_view PickUpWeapon = "Press [E] for pick up <color=#70ABFF>{0}</color>";
    static constexpr std::string_view PickUpWeaponEquipped =
        "<color=#70ABFF>{0}</color> is already equipped.";
    // The line break and the smaller size belong to the text, so the caller supplies only the
    // value for {0}.
    static constexpr std::string_view PlayerStart = "PLAYER STAR:\n<size=14><color=black>{0}</color></size>";
    static constexpr std::string_view Killed = "Killed";
    static constexpr std::string_view HeadShot = "HeadShot!";
    // The kill feed sends this in the victim slot of its join notice, with the joining player's
    // name in the killer slot.
    static constexpr std::string_view JoinedInMatch = "Joined in the match";
    // The kill feed puts this in the how-killed slot, unlike the join text, and leaves the victim
    // empty.
    static constexpr std::string_view LeftOfMatch = "Left of match";
    static constexpr std::string_view CommittedSuicide = "Has committed suicide";
    static constexpr std::string_view DeathByFall = "Death by Fall";
    static constexpr std::string_view KilledEnemy = "Killed Enemy";
    static constexpr std::string_view HeatShotBonus = "HeadShot Bonus";
    // Ends in a space so that a name can be appended directly; trimming it would run the two
    // together.
    static constexpr std::string_view JoinIn = "Join in ";
    // Takes three values, in the order {0} | {1}/{2}. A missing argument makes fmt throw at run
    // time, since a runtime format string is not checked when compiling.
    static constexpr std::string_view GRPlayerWinning =
        "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>";
    static constexpr std::string_view NoLimit = "No Limit";
    // The kill cam panel passes this through UpperText, so it appears there as SPECTATING.
    static constexpr std::string_view Spectating = "Spectating";
    static constexpr std::string_view KillingInAction = "KILLED IN ACTION";
    // Stands in as the killer's name on a kill feed line that has none.
    static constexpr std::string_view ServerMesagge = "[Server]";
    static constexpr std::string_view OpenChatStart = "[Server]: Press 'T' or 'Y' for open chat box";
    static constexpr std::string_view NoOneWonName = "No One";
    static constexpr std::string_view AFKWarning = "You are AFK, you will be kicked in: {0}";
    static constexpr std::string_view FinalOneMatch = "Return to Lobby in";
    static constexpr std::string_view FinalRounds = "Next Round in";
    static constexpr std::string_view FinalWinner = "Won this round!";
    static constexpr std::string_view NoRoomsCreated = "THERE ARE NOT ROOMS CREATED YET, CREATE ONE TO PLAY.";
    static constexpr std::string_view Spectators = "<b>{0}</b> SPECTATORS";
    // The numbering fixes the order of the arguments: 2 and then 4 gives "2 OF 4". Swapping them
    // still formats without an error, so the mistake would show only on screen.
    static constexpr std::string_view WaitingPlayers = "WAITING FOR PLAYERS <b>{0} OF {1}</b>";
    static constexpr std::string_view RespawnIn = "RESPAWN IN: {0}";
    static constexpr std::string_view LoadingLocalContent = "LOADING LOCAL GAME CONTENT...";
    static constexpr std::string_view ConnectingToGameServer = "CONNECTING TO KARV SERVER...";
    // Only the cause is filled in; the heading and its size tags are fixed. fmt does not parse an
    // argument for placeholders, so a cause that itself contains braces is shown literally.
    static constexpr std::string_view DisconnectCause =
        "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: {0}";
    static constexpr std::string_view CaptureTheFlag = "Has capture Flag";
    static constexpr std::string_view ObtainedFlag = "Obtained at the {0} flag";
    static constexpr std::string_view CoverPointTime = "COVER POINT IN: <b>{0}</b>";
    static constexpr std::string_view FireTypeAuto = "AUTO";
    static constexpr std::string_view FireTypeSemi = "SEMI";
    static constexpr std::string_view FireTypeSingle = "SINGLE";
    // An array rather than a single text, so it has no row in the table behind ByName. Its entries
    // are told apart only by position, 0 to 2, so reordering them changes what an index means.
    static constexpr std::array<std::string_view, 3> AntiStropicOptions{"Disable", "Enable", "Force Enable"};
    static constexpr std::string_view RoomsCreated = "<b>ROOMS CREATED:</b> {0}";
    static constexpr std::string_view PlayersOnline = "<b>PLAYERS ONLINE:</b> {0}";
    static constexpr std::string_view PlayersPlaying = "<b>PLAYERS PLAYING:</b> {0}";
    static constexpr std::string_view PlayersInLobby = "<b>PLAYERS IN LOBBY:</b> {0}";
    // This and KickFailed take the same single argument, so a caller can pick either one by the
    // outcome and format it the same way.
    static constexpr std::string_view KickConfirmation = "{0} HAS BEEN KICKED!";
    static constexpr std::string_view KickFailed = "{0} HAS NOT BEEN KICKED!";
    static constexpr std::string_view VoteBy = "VOTE BY: {0}";
    static constexpr std::string_view KickQuestion = "KICK '{0}'?";
    static constexpr std::string_view YouVote = "YOU VOTE {0}";
    static constexpr std::string_view Kills = "Kills";
    static constexpr std::string_view Deaths = "Deaths";
    static constexpr std::string_view Score = "Score";
    static constexpr std::string_view TimePlayed = "Time Played";
    // The plus sign is part of the text, so the caller passes the bare number: 50 gives "Win
    // Match: +50".
    static constexpr std::string_view WinMatch = "Win Match: +{0}";
    static constexpr std::string_view TotalScore = "Total Score";
    // The team picker's buttons: the team's name and how many are in it.
    static constexpr std::string_view TeamChoice = "{0}\n<size=14>{1} PLAYERS</size>";
    // Under "Waiting for balance team players", for a player who has already chosen.
    static constexpr std::string_view ChangeTeamHint =
        "<size=16>Open the menu and choose Change team to even the teams out</size>";
    // The lobby's notice after the third suicide of a match took the player out of the room.
    static constexpr std::string_view SuicideLimit =
        "THREE SUICIDES IN ONE MATCH:\nYOU WERE TAKEN BACK TO THE LOBBY.";
    // Names given to bots.
    static constexpr std::array<std::string_view, 87> RandomNames{
        "Aaron",  "Abel",    "Adrian", "Aiden", "Alan",    "Albert", "Alex",   "Alice", "Amber",  "Andre",
        "Angela", "Anna",    "Arthur", "Ava",   "Beatriz", "Ben",    "Bianca", "Blake", "Bruno",  "Caleb",
        "Camila", "Carla",   "Carlos", "Chloe", "Chris",   "Clara",  "Connor", "Daisy", "Daniel", "Diana",
        "Diego",  "Dylan",   "Elena",  "Eli",   "Emma",    "Eric",   "Ethan",  "Eva",   "Felix",  "Fiona",
        "Frank",  "Gabriel", "Grace",  "Hana",  "Hector",  "Hugo",   "Ian",    "Ines",  "Isaac",  "Ivan",
        "Jack",   "Jade",    "Jonas",  "Julia", "Kai",     "Karen",  "Laura",  "Leo",   "Lena",   "Liam",
        "Lucas",  "Lucia",   "Luna",   "Marco", "Maria",   "Mateo",  "Maya",   "Mia",   "Nadia",  "Nathan",
        "Nico",   "Nina",    "Noah",   "Olga",  "Oscar",   "Paula",  "Pedro",  "Quinn", "Rafael", "Rosa",
        "Ruben",  "Sara",    "Simon",  "Sofia", "Tomas",   "Victor", "Zoe"};

    // A text by its field name, for content files that name a text; none for an unknown name.
    static std::optional<std::string_view> ByName(std::string_view fieldName);
    // One of RandomNames, drawn from the given (per-runtime) generator.
    static std::string_view RandomName(platform::Random& random);
};

// A text in capitals, as several screens show their texts (tags and all: they are case-blind).
inline std::string UpperText(std::string_view text) {
    // A view cannot be changed in place, so the work is done on a copy and the shared constant
    // stays as it is.
    std::string out(text);
    // The parameter is an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for bytes above 127. Digits and braces have no capitals, so a
    // placeholder like {0} survives and the result can still be formatted.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

}  // namespace skirmish

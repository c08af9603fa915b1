// Typed reading of the game data asset: every field optional with its default, every wrong
// type, unknown enum name, unknown field or duplicate name an error naming file and path.
#include "match/GameDataStaff.h"
#include "match/kx_GameData.h"
#include "platform/core/Fields.h"

#include <nlohmann/json.hpp>

#include <map>

namespace skirmish {
namespace {

using nlohmann::json;
using platform::AssetError;
using platform::FieldReader;
using Errors = std::vector<AssetError>;

// Ends one object: fields nobody read are errors (a misspelt key must not silently default).
void Finish(FieldReader& reader, Errors& errors) {
    reader.CheckUnknownFields();
    // Copied out because a nested reader is local to its caller and its errors would vanish with
    // it.
    errors.insert(errors.end(), reader.Errors().begin(), reader.Errors().end());
}

// Reads an enum by name. An absent field leaves `out` at its default; a value that is no string
// and a string that names no member both end in the same error. `members` serves only the message:
// what is accepted is decided by `fromName`, so the two have to be kept in step.
template <typename E, typename FromName>
void ReadEnumField(FieldReader& reader, std::string_view name, E& out, FromName fromName,
                   std::initializer_list<E> members) {
    const json* value = reader.Raw(name);
    if (!value) return;
    if (value->is_string()) {
        if (auto member = fromName(value->get<std::string>())) {
            out = *member;
            return;
        }
    }
    std::string expected;
    // The separator is put before each name except the first, giving a list such as "A, B, C".
    for (E member : members) expected += (expected.empty() ? "" : ", ") + std::string(ToString(member));
    reader.Fail(name, "expected one of " + expected + ", found " + FieldReader::Describe(*value));
}

// A nested record: `fill` reads its fields from a reader rooted at the record's path.
template <typename T, typename Fill>
void ReadRecord(FieldReader& parent, std::string_view name, T& out, Errors& errors, Fill fill) {
    const json* node = parent.Raw(name);
    if (!node) return;
    // A value of the wrong type is reported and `out` keeps its defaults; reading goes on with the
    // parent's next field.
    if (!node->is_object())
        return parent.Fail(name, "expected an object, found " + FieldReader::Describe(*node));
    // The nested reader carries the parent's file and the record's full path, so an error deep
    // inside still names its exact place.
    FieldReader reader(*node, parent.File(), parent.PathOf(name));
    fill(reader, out);
    Finish(reader, errors);
}

// Reads an array of records, with `fill` reading the fields of each one. Problems in one item do
// not stop the rest, so a single run reports them all.
template <typename T, typename Fill>
void ReadList(FieldReader& parent, std::string_view name, std::vector<T>& out, Errors& errors, Fill fill) {
    const json* node = parent.Raw(name);
    if (!node) return;
    if (!node->is_array())
        return parent.Fail(name, "expected an array, found " + FieldReader::Describe(*node));
    // Cleared only once the value is known to be an array: an absent or mistyped field keeps the
    // default list, while an empty array really empties it.
    out.clear();
    for (std::size_t i = 0; i < node->size(); ++i) {
        const json& item = (*node)[i];
        // Items are numbered from 0, so the third one has the list's path followed by /2.
        const std::string path = parent.PathOf(name) + "/" + std::to_string(i);
        if (!item.is_object()) {
            errors.push_back(
                {parent.File(), path, "expected an object, found " + FieldReader::Describe(item)});
            continue;
        }
        FieldReader reader(item, parent.File(), path);
        T entry;
        fill(reader, entry);
        Finish(reader, errors);
        // An entry with errors is added too. That has no effect on the result, because FromJson
        // returns no data once any error is recorded.
        out.push_back(std::move(entry));
    }
}

// Like the other Fill functions, this is the full list of keys the record may hold. A new member
// needs its line here before the data can name it, or Finish reports the key as unknown.
void FillRewards(FieldReader& r, ScoreRewards& out) {
    r.Read("ScorePerKill", out.ScorePerKill);
    r.Read("ScorePerHeadShot", out.ScorePerHeadShot);
    r.Read("ScoreForWinMatch", out.ScoreForWinMatch);
    r.Read("ScorePerTimePlayed", out.ScorePerTimePlayed);
}

void FillCoins(FieldReader& r, VirtualCoin& out) {
    r.Read("InitialCoins", out.InitialCoins);
    r.Read("CoinScoreValue", out.CoinScoreValue);
    r.Read("UserCoins", out.UserCoins);
}

void FillScene(FieldReader& r, SceneInfo& out) {
    r.Read("ShowName", out.ShowName);
    r.Read("m_Scene", out.m_Scene);
    r.Read("RealSceneName", out.RealSceneName);
    r.Read("Preview", out.Preview);
}

void FillSettings(FieldReader& r, DefaultSettingsData& out) {
    r.Read("DefaultSensitivity", out.DefaultSensitivity);
    r.Read("DefaultSensitivityAim", out.DefaultSensitivityAim);
    r.Read("DefaultQualityLevel", out.DefaultQualityLevel);
    r.Read("DefaultAnisoTropic", out.DefaultAnisoTropic);
    r.Read("DefaultVolume", out.DefaultVolume);
    r.Read("DefaultWeaponFoV", out.DefaultWeaponFoV);
    r.Read("DefaultShowFrameRate", out.DefaultShowFrameRate);
    r.Read("DefaultMotionBlur", out.DefaultMotionBlur);
}

void FillMode(FieldReader& r, GameModesEnabled& out) {
    r.Read("ModeName", out.ModeName);
    ReadEnumField(r, "m_GameMode", out.m_GameMode, GameModeFromName,
                  {GameMode::TDM, GameMode::FFA, GameMode::CTF, GameMode::DM});
    r.Read("isEnabled", out.isEnabled);
}

void FillStaff(FieldReader& r, GameTeamInfo& out) {
    r.Read("UserName", out.UserName);
    ReadEnumField(r, "m_Role", out.m_Role, RoleFromName, {Role::Admin, Role::Moderator});
    // An empty password is accepted; anything else has to pass IsPasswordHash.
    r.Read("Password", out.Password);
    // Never echo the value: a clear password typed here by mistake must not reach the log.
    if (!out.Password.empty() && !IsPasswordHash(out.Password)) {
        r.Fail("Password",
               "expected an Argon2id hash string made by crypto_pwhash_str, not a clear password");
        // Emptied so that the rejected text does not stay in the record either.
        out.Password.clear();
    }
    r.Read("m_Color", out.m_Color);
}

void FillGun(FieldReader& r, kx_GunInfo& out) {
    r.Read("Name", out.Name);
    ReadEnumField(r, "Type", out.Type, GunTypeFromName,
                  {GunType::Shotgun, GunType::Machinegun, GunType::Sniper, GunType::Pistol, GunType::Burst,
                   GunType::Grenade, GunType::Knife});
    r.Read("Damage", out.Damage);
    r.Read("FireRate", out.FireRate);
    r.Read("ReloadTime", out.ReloadTime);
    r.Read("Range", out.Range);
    r.Read("Accuracy", out.Accuracy);
    r.Read("Weight", out.Weight);
    r.Read("Price", out.Price);
    r.Read("LevelUnlock", out.LevelUnlock);
    r.Read("PickUpPrefab", out.PickUpPrefab);
    r.Read("GunIcon", out.GunIcon);
}

// Names that look-ups depend on must be unique: the second of a pair is the error.
template <typename T, typename Key>
void CheckUnique(const std::vector<T>& list, Key key, const std::string& file, const std::string& listPath,
                 std::string_view fieldName, std::string_view what, Errors& errors) {
    // Maps each name to the position where it first occurred.
    std::map<std::string, std::size_t, std::less<>> seen;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Records that leave the field out share its default name, so two of them count as
        // duplicates as well.
        const std::string& name = key(list[i]);
        // emplace leaves an existing entry alone, so each repeat is reported against the first:
        // for A, B, A, A the errors are at 2 and 3, and both name 0.
        auto [it, inserted] = seen.emplace(name, i);
        if (inserted) continue;
        errors.push_back({file, listPath + "/" + std::to_string(i) + "/" + std::string(fieldName),
                          "duplicate " + std::string(what) + " \"" + name + "\" (first at " + listPath + "/" +
                              std::to_string(it->second) + ")"});
    }
}

// Errors take two routes: those of nested records and lists go straight to `errors`, while those
// of top-level fields stay in `r` until FromJson finishes it.
void FillGameData(FieldReader& r, kx_GameData& out, Errors& errors) {
    r.Read("UseLobbyChat", out.UseLobbyChat);
    r.Read("UseVoiceChat", out.UseVoiceChat);
    r.Read("BulletTracer", out.BulletTracer);
    r.Read("DropGunOnDeath", out.DropGunOnDeath);
    r.Read("SelfGrenadeDamage", out.SelfGrenadeDamage);
    r.Read("CanFireWhileRunning", out.CanFireWhileRunning);
    r.Read("HealthRegeneration", out.HealthRegeneration);
    r.Read("ShowTeamMateHealthBar", out.ShowTeamMateHealthBar);
    r.Read("CanChangeTeam", out.CanChangeTeam);
    r.Read("KillCamFollowEnemys", out.KillCamFollowEnemys);
    r.Read("ShowBlood", out.ShowBlood);
    r.Read("DetectAFK", out.DetectAFK);
    r.Read("MasterCanKickPlayers", out.MasterCanKickPlayers);
    r.Read("ArriveKitsCauseDamage", out.ArriveKitsCauseDamage);
    r.Read("CalculateNetworkFootSteps", out.CalculateNetworkFootSteps);
    r.Read("Lock60FPS", out.Lock60FPS);
    r.Read("ShowNetworkStats", out.ShowNetworkStats);
    r.Read("RememberPlayerName", out.RememberPlayerName);
    r.Read("ShowWeaponLoadout", out.ShowWeaponLoadout);
    r.Read("AutoWeaponFire", out.AutoWeaponFire);
    ReadEnumField(r, "AmmoType", out.AmmoType, AmmunitionTypeFromName,
                  {AmmunitionType::Clips, AmmunitionType::Bullets});
    ReadRecord(r, "ScoreReward", out.ScoreReward, errors, FillRewards);
    ReadRecord(r, "VirtualCoins", out.VirtualCoins, errors, FillCoins);
    r.Read("GameVersion", out.GameVersion);
    r.Read("AFKTimeLimit", out.AFKTimeLimit);
    r.Read("PlayerRespawnTime", out.PlayerRespawnTime);
    r.Read("MaxChangeTeamTimes", out.MaxChangeTeamTimes);
    r.Read("MainMenuScene", out.MainMenuScene);
    r.Read("OnDisconnectScene", out.OnDisconnectScene);
    ReadList(r, "AllScenes", out.AllScenes, errors, FillScene);
    ReadList(r, "AllWeapons", out.AllWeapons, errors, FillGun);
    ReadRecord(r, "DefaultSettings", out.DefaultSettings, errors, FillSettings);
    ReadList(r, "m_GameModesAvailables", out.m_GameModesAvailables, errors, FillMode);
    r.Read("Team1Name", out.Team1Name);
    r.Read("Team1Color", out.Team1Color);
    r.Read("Team2Name", out.Team2Name);
    r.Read("Team2Color", out.Team2Color);
    r.Read("Player1", out.Player1);
    r.Read("Player2", out.Player2);
    r.Read("BotTeam1", out.BotTeam1);
    r.Read("BotTeam2", out.BotTeam2);
    ReadList(r, "GameTeam", out.GameTeam, errors, FillStaff);

    // Can only run after the lists are read. The lambdas state a reference as their return type,
    // as a deduced one would copy every name.
    CheckUnique(
        out.AllWeapons, [](const kx_GunInfo& gun) -> const std::string& { return gun.Name; }, r.File(),
        r.PathOf("AllWeapons"), "Name", "weapon name", errors);
    CheckUnique(
        out.GameTeam, [](const GameTeamInfo& staff) -> const std::string& { return staff.UserName; },
        r.File(), r.PathOf("GameTeam"), "UserName", "staff user name", errors);
}

}  // namespace

// Turns the parsed document into game data, or into one error. The whole document is read before
// the outcome is decided, and a partly filled record is never returned.
platform::Expected<kx_GameData> kx_GameData::FromJson(const nlohmann::json& document,
                                                      const std::string& file) {
    // Checked first because the field reader works on an object; the empty path stands for the
    // document itself.
    if (!document.is_object()) {
        return AssetError{file, "", "expected an object of fields, found " + FieldReader::Describe(document)};
    }
    kx_GameData data;
    Errors errors;
    FieldReader reader(document, file, "");
    FillGameData(reader, data, errors);
    // Has to come after FillGameData, since a key counts as unknown if nothing has read it by now.
    Finish(reader, errors);
    if (errors.empty()) return data;
    // The first in order of collection, so an error inside a nested record comes ahead of one in a
    // top-level field, wherever they stand in the document.
    AssetError first = errors.front();
    // The message tells how many others there are: three errors give the first one followed by
    // "(and 2 more)".
    if (errors.size() > 1) first.message += " (and " + std::to_string(errors.size() - 1) + " more)";
    return first;
}

}  // namespace skirmish

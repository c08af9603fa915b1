/*
 * Covers what a filled kx_GameData answers: weapons by id and name, how a nickname is classed, and
 * which staff accounts go to the relay. A sign-in takes its account from RelayStaffAccounts and
 * then checks the typed password with StaffPasswordMatches. The data is built in code except in
 * the staff file tests, where LoadFromContent reads the shipped asset and lays the hashes from a
 * staff file over it. Those tests need a TestRuntime first, because its data directory holds
 * staff.json.
 */
#include "match/GameDataStaff.h"
#include "match/kx_GameData.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>

using namespace skirmish;
using skirmish::testing::TestRuntime;

namespace {

// Sets only the name, which is all that the lookup tests compare.
kx_GunInfo Gun(std::string name) {
    kx_GunInfo gun;
    gun.Name = std::move(name);
    return gun;
}

// Hashes are made at run time with the cheap interactive limits; nothing clear is stored.
std::string MakeHash(const std::string& password) {
    // Has to come before other libsodium calls. It returns 1 when the library is already set up,
    // so only a negative result is a failure.
    EXPECT_GE(sodium_init(), 0);
    char out[crypto_pwhash_STRBYTES];
    // Writes a zero-terminated string that carries its own random salt and limits, so the same
    // password gives a different hash on each call.
    EXPECT_EQ(crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    return out;
}

// An empty hash makes an account that nobody can sign in to.
GameTeamInfo Staff(std::string name, Role role, std::string hash, glm::vec4 colour = {1, 1, 1, 1}) {
    GameTeamInfo staff;
    staff.UserName = std::move(name);
    staff.m_Role = role;
    staff.Password = std::move(hash);
    staff.m_Color = colour;
    return staff;
}

TEST(GameDataLookupTest, GetWeaponFallsBackToTheFirstEntry) {
    kx_GameData data;
    data.AllWeapons = {Gun("A"), Gun("B"), Gun("C")};
    // Three weapons make 0 to 2 the valid ids; -1 and 3 lie just outside and the last two far out.
    // A bad id thus yields a real weapon, which a caller cannot tell from a request for id 0.
    const struct {
        int id;
        const char* name;
    } cases[] = {{0, "A"}, {2, "C"}, {-1, "A"}, {3, "A"}, {1 << 30, "A"}, {INT32_MIN, "A"}};
    for (const auto& c : cases) {
        const kx_GunInfo* gun = data.GetWeapon(c.id);
        ASSERT_NE(gun, nullptr) << c.id;
        EXPECT_EQ(gun->Name, c.name) << "GetWeapon(" << c.id << ")";
    }
}

// With no first entry to fall back on, the result is null, so callers still have to test the
// pointer.
TEST(GameDataLookupTest, GetWeaponOnAnEmptyCatalogueIsNoneWithAnError) {
    kx_GameData data;
    platform::LogCapture log;
    EXPECT_EQ(data.GetWeapon(0), nullptr);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "weapon catalogue is empty"));
}

TEST(GameDataLookupTest, WeaponIdsAndNamesFollowCatalogueOrder) {
    kx_GameData data;
    // The loader refuses duplicates, but a catalogue built in code may still hold one.
    data.AllWeapons = {Gun("Rifle"), Gun("Knife"), Gun("Rifle")};
    EXPECT_EQ(data.GetWeaponID("Knife"), 1);
    EXPECT_EQ(data.GetWeaponID("Rifle"), 0) << "the first of two equal names";
    // No match gives -1, which GetWeapon would turn into the first weapon, so a caller must test
    // the id before passing it on.
    EXPECT_EQ(data.GetWeaponID("rifle"), -1) << "names match exactly";
    EXPECT_EQ(data.GetWeaponID(""), -1);
    // Duplicates stay in the list, so a position in it is also a weapon id: entry 2 is the second
    // Rifle, which GetWeaponID does not reach by name.
    EXPECT_EQ(data.AllWeaponStringList(), (std::vector<std::string>{"Rifle", "Knife", "Rifle"}));
    EXPECT_TRUE(kx_GameData().AllWeaponStringList().empty());
}

// An unknown name fails before any password check, because the iterator is compared with end()
// first.
bool SignInWith(const kx_GameData& data, const std::string& name, const std::string& typed) {
    const platform::StaffAccounts accounts = data.RelayStaffAccounts();
    auto account = accounts.find(name);
    // A copy, since StaffPasswordMatches empties the string it is given, after a wrong password as
    // well as a right one.
    std::string password = typed;
    const bool ok = account != accounts.end() && platform::StaffPasswordMatches(account->second, password);
    if (account != accounts.end()) {
        EXPECT_TRUE(password.empty()) << "the typed password is wiped after the check";
    }
    return ok;
}

// Argon2id is slow on purpose, so one hash is made for the whole suite and shared by Boss and
// [Mod]. SetUp builds the account list anew for each test, which lets a test replace an entry.
struct StaffFixture : ::testing::Test {
    static void SetUpTestSuite() { hash = MakeHash("correct horse"); }
    static inline std::string hash;

    kx_GameData data;
    void SetUp() override {
        data.GameTeam = {Staff("Boss", Role::Admin, hash, {1.0f, 0.5f, 0.0f, 1.0f}),
                         Staff("[Mod]", Role::Moderator, hash, {0, 0, 0, 0.2f}),
                         Staff("Locked", Role::Admin, "")};
    }
    // What the embedded relay does with a sign-in: the accounts it is given, then the check.
    bool SignIn(const std::string& name, const std::string& typed) { return SignInWith(data, name, typed); }
};

// 1 is an exact staff name, 2 a name with an opening [ or { at its start or further in, and 0
// anything else. Case and spaces count, so "boss" and "Boss " are not staff, and a closing bracket
// alone, as in "x]", is ignored.
TEST_F(StaffFixture, CheckPlayerNameSortsNicknames) {
    const struct {
        const char* name;
        int expected;
    } cases[] = {
        {"Boss", 1},    {"[Mod]", 1} /* staff check comes first */,
        {"boss", 0},    {"Player", 0},
        {"", 0},        {"a[b", 2},
        {"{clan}x", 2}, {"x]", 0},
        {"Boss ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(data.CheckPlayerName(c.name), c.expected) << '"' << c.name << '"';
}

// The refused tries come first, so the last two checks also show that a wrong password does not
// lock the account.
TEST_F(StaffFixture, PasswordCheckSignsInOnlyTheRightAccount) {
    EXPECT_FALSE(SignIn("Boss", "wrong"));
    EXPECT_FALSE(SignIn("Nobody", "correct horse")) << "no account of that name";
    EXPECT_FALSE(SignIn("Locked", "")) << "an account without a hash never signs in";
    EXPECT_FALSE(SignIn("Boss", "")) << "an empty password";
    EXPECT_FALSE(SignIn("[Mod]", "correct horse!"));
    EXPECT_TRUE(SignIn("Boss", "correct horse"));
    EXPECT_TRUE(SignIn("[Mod]", "correct horse"));
}

TEST_F(StaffFixture, TheRelayStampsEachAccountsRoleAndBadgeColour) {
    const platform::StaffAccounts accounts = data.RelayStaffAccounts();
    // Each colour channel is scaled to 255 and written as two hex digits: 0.5 gives 127.5, rounded
    // up to 128 or 80, and the 0.2 alpha of [Mod] gives 51 or 33. The leading space is part of the
    // role text.
    EXPECT_EQ(accounts.at("Boss").role, " <color=#FF8000FF>[Admin]</color>");
    EXPECT_EQ(accounts.at("[Mod]").role, " <color=#00000033>[Moderator]</color>");
    EXPECT_FALSE(accounts.contains("Locked")) << "an account without a hash is not handed over";
}

TEST_F(StaffFixture, HashStaffPasswordMakesAVerifiableHashAndWipesTheInput) {
    std::string password = "new secret";
    const std::optional<std::string> made = HashStaffPassword(password);
    EXPECT_TRUE(password.empty());
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(IsPasswordHash(*made));
    // Entry 0 is Boss, so the new hash takes the place of the fixture's and is tested through the
    // usual sign-in.
    data.GameTeam[0].Password = *made;
    EXPECT_TRUE(SignIn("Boss", "new secret"));
}

// Creates no folders, so the path must lie in one that exists.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(GameDataStaffFileTest, TheStaffFileReplacesShippedHashes) {
    TestRuntime rt;
    const std::string hash = MakeHash("owner's choice");
    // The first raw string ends with the value's opening quote and the second begins with its
    // closing one. The hash can stand between them as it is, because it contains nothing that JSON
    // would need escaped.
    WriteFile(rt->DataDir() / "staff.json", R"({"KarvAdmin": ")" + hash + R"("})");
    auto loaded = kx_GameData::LoadFromContent();
    ASSERT_TRUE(loaded) << loaded.Error().ToString();
    kx_GameData& data = loaded.Value();
    // Stops here if the shipped data no longer has this account, before the sign-in could fail for
    // a less obvious reason.
    ASSERT_EQ(data.CheckPlayerName("KarvAdmin"), 1);
    EXPECT_TRUE(SignInWith(data, "KarvAdmin", "owner's choice"));
}

TEST(GameDataStaffFileTest, TheEnvironmentVariableNamesAnotherFile) {
    TestRuntime rt;
    const std::filesystem::path elsewhere = rt->DataDir() / "owner-hashes.json";
    WriteFile(rt->DataDir() / "staff.json", "not even JSON");  // ignored while the variable is set
    ::setenv(kStaffFileVariable, elsewhere.c_str(), 1);
    // The named file does not exist yet, so this load must fail and the one after the write must
    // succeed. Both results are checked only after the variable is cleared, so a failing assertion
    // cannot leave it set for later tests.
    auto missing = kx_GameData::LoadFromContent();
    WriteFile(elsewhere, R"({"KarvAdmin": ")" + MakeHash("from env") + R"("})");
    auto loaded = kx_GameData::LoadFromContent();
    ::unsetenv(kStaffFileVariable);

    ASSERT_FALSE(missing) << "a named file that is not there is an error, not a silent default";
    EXPECT_NE(missing.Error().file.find("owner-hashes.json"), std::string::npos)
        << missing.Error().ToString();
    ASSERT_TRUE(loaded) << loaded.Error().ToString();
    EXPECT_TRUE(SignInWith(loaded.Value(), "KarvAdmin", "from env"));
}

TEST(GameDataStaffFileTest, ABadStaffFileIsAnErrorNamingIt) {
    // A proper hash, so the Stranger entry can be refused only for its name.
    const std::string validHash = MakeHash("x");
    const struct {
        std::string text;
        const char* path;
        const char* message;
    } cases[] = {
        {"{", "", "not valid JSON"},
        {"[]", "", "expected an object"},
        {R"({"Stranger": ")" + validHash + R"("})", "/Stranger", "no staff account"},
        {R"({"KarvAdmin": "plain words"})", "/KarvAdmin", "Argon2id hash"},
        {R"({"KarvAdmin": 12})", "/KarvAdmin", "Argon2id hash"},
    };
    for (const auto& c : cases) {
        TestRuntime rt;
        WriteFile(rt->DataDir() / "staff.json", c.text);
        auto loaded = kx_GameData::LoadFromContent();
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_NE(loaded.Error().file.find("staff.json"), std::string::npos) << loaded.Error().ToString();
        // The path is empty when the document as a whole is at fault, and otherwise names the
        // account's entry.
        EXPECT_EQ(loaded.Error().jsonPath, c.path) << loaded.Error().ToString();
        EXPECT_NE(loaded.Error().message.find(c.message), std::string::npos) << loaded.Error().ToString();
        EXPECT_EQ(loaded.Error().ToString().find("plain words"), std::string::npos)
            << "values are never echoed";
    }
}

// The prefix alone is not enough, and neither Argon2i nor bcrypt strings are accepted. The long
// case has 10 + 200 = 210 characters, above the library's limit of 128.
TEST(GameDataHashTest, OnlyArgon2idStringsCountAsHashes) {
    EXPECT_TRUE(IsPasswordHash(MakeHash("a")));
    for (const char* text : {"", "password", "$argon2id$", "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA",
                             "$2b$12$abcdefghijklmnopqrstuv"}) {
        EXPECT_FALSE(IsPasswordHash(text)) << text;
    }
    EXPECT_FALSE(IsPasswordHash("$argon2id$" + std::string(200, 'a')))
        << "longer than crypto_pwhash_STRBYTES";
}

}  // namespace

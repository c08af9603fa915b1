// The relay's staff file: what it takes, and a clear error naming the field for anything else,
// without ever echoing a value that may be a password.
#include "platform/net/StaffAccounts.h"

#include <unistd.h>
#include "platform/net/QuickStaffHash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace skirmish::platform {
namespace {

class StaffFileTest : public ::testing::Test {
protected:
    // Removing a path that does not exist is no error, so this also suits a test that wrote no
    // file.
    ~StaffFileTest() override { std::filesystem::remove(path); }
    Expected<StaffAccounts> Load(const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream(path) << text;
        return LoadStaffFile(path);
    }
    // The process id keeps test processes that run side by side from overwriting each other's
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("skirmish-staff-unit-" + std::to_string(::getpid()) + ".json");
};

TEST_F(StaffFileTest, AccountsLoadAndOnlyTheirPasswordSignsIn) {
    const std::string hash = QuickStaffHash("s3cret");
    // The hash is spliced into the JSON text unescaped, so it must hold no quotes or backslashes.
    auto loaded = Load(R"({"Boss": {"Password": ")" + hash + R"(", "UserRole": "[Admin]"}})");
    ASSERT_TRUE(loaded) << loaded.Error().ToString();
    const StaffAccount& boss = loaded.Value().at("Boss");
    EXPECT_EQ(boss.role, "[Admin]");
    // The passwords are named variables because the check empties the string it is given.
    std::string wrong = "s3cret!";
    EXPECT_FALSE(StaffPasswordMatches(boss, wrong));
    std::string right = "s3cret";
    EXPECT_TRUE(StaffPasswordMatches(boss, right));
    EXPECT_TRUE(right.empty() && wrong.empty()) << "each typed password is wiped after its check";
}

TEST_F(StaffFileTest, ABrokenFileNamesTheFieldAndNeverTheValue) {
    const std::string hash = QuickStaffHash("x");
    const struct {
        std::string text;
        std::string where;
    } cases[] = {
        {"not json", ""},
        {R"(["Boss"])", ""},
        {R"({"Boss": "plain-secret"})", "/Boss"},
        {R"({"Boss": {"Password": "plain-secret", "UserRole": "[Admin]"}})", "/Boss/Password"},
        {R"({"Boss": {"UserRole": "[Admin]"}})", "/Boss/Password"},
        {R"({"Boss": {"Password": ")" + hash + R"("}})", "/Boss/UserRole"},
        {R"({"": {"Password": ")" + hash + R"(", "UserRole": ""}})", "/"},
    };
    // The expected place is a path into the JSON: empty for the document as a whole, and "/" for a
    // member whose key is the empty string.
    for (const auto& c : cases) {
        auto loaded = Load(c.text);
        ASSERT_FALSE(loaded) << c.text;
        EXPECT_EQ(loaded.Error().jsonPath, c.where) << c.text;
        EXPECT_EQ(loaded.Error().ToString().find("plain-secret"), std::string::npos) << "a value was echoed";
    }
    // A missing file is an error too, not an empty set of accounts.
    EXPECT_FALSE(LoadStaffFile(path.string() + ".missing"));
}

}  // namespace
}  // namespace skirmish::platform

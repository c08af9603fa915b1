// A logged line stays one line and carries no terminal controls, whatever text it holds.
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace skirmish::platform {
namespace {

TEST(LogTest, ControlCharactersAreWrittenAsEscapes) {
    const struct {
        std::string raw;
        std::string logged;
    } cases[] = {
        {"plain text, with UTF-8: Zoë", "plain text, with UTF-8: Zoë"},
        {"two\nlines\r\n", "two\\nlines\\r\\n"},
        {"tab\there", "tab\\there"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\u009b31m"},
        {"\xc2\xa0 stays", "\xc2\xa0 stays"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        LogInfo("name {}", c.raw);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries().front().text, "name " + c.logged) << c.logged;
    }
}

}  // namespace
}  // namespace skirmish::platform

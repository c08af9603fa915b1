/*
 * Checks that preferences come back from their SQLite file and that trouble with the file costs as
 * little as possible. Several tests close one store by ending its block and then open a second on
 * the same path, so that what they read must have come from the file. Small helpers write raw
 * bytes or run SQL directly to make files that the store has to refuse; it is expected to move
 * such a file aside unchanged and start a new one. The rest cover refused writes, a write that
 * cannot grow the file, a folder that cannot be made, and separate files for separate runtimes.
 */
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferenceDatabase.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace skirmish::platform {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Binary mode keeps each byte as it is on disk. A file that cannot be opened reads as empty, so
// comparing it with known content fails instead of throwing.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held; the explicit length lets the bytes include NUL.
void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Results come in the folder's own order, which is unspecified, so callers must not rely on which
// one is first.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the rest of the name.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// Runs SQL on a file through SQLite itself, to build files the store did not write.
void ExecOnFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // SQLite owns the text and it is freed on the next line, so it is copied first. A null
    // pointer, meaning no error, has to be caught because a string cannot be built from it.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked last, so that a failing statement still leaves the message freed and the database
    // closed.
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives each test a temporary folder of its own. File() only names a path in it; nothing exists
// there until a store or a helper writes it.
class PreferenceStoreTest : public ::testing::Test {
protected:
    fs::path File() const { return dir.Path() / "preferences.sqlite"; }
    TempDir dir;
};

TEST_F(PreferenceStoreTest, ValuesSurviveReopeningTheFile) {
    const std::string longText(200 * 1024, 'x');
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    {
        PreferenceStore store(File());
        store.SetInt("int.max", INT_MAX);
        store.SetInt("int.min", INT_MIN);
        store.SetInt("int.zero", 0);
        store.SetFloat("float.small", 0.1f);
        store.SetFloat("float.negative", -3.5f);
        store.SetFloat("float.inf", std::numeric_limits<float>::infinity());
        store.SetString("string.empty", "");
        store.SetString("string.utf8", "Ünïcødé ☃");
        store.SetString("string.long", longText);
        store.SetString("string.nul", withNul);
        store.SetInt("overwritten", 1);
        // Writes the same key with another type: the new value must replace the int, not stand
        // beside it.
        store.SetString("overwritten", "now text");
    }
    PreferenceStore store(File());
    // The default of 7 differs from each stored int, so a value that was lost cannot pass for one
    // that was read.
    EXPECT_EQ(store.GetInt("int.max", 7), INT_MAX);
    EXPECT_EQ(store.GetInt("int.min", 7), INT_MIN);
    EXPECT_EQ(store.GetInt("int.zero", 7), 0);
    // Exact comparison is fair here: a float widened to a double and narrowed again is the same
    // float.
    EXPECT_EQ(store.GetFloat("float.small"), 0.1f);
    EXPECT_EQ(store.GetFloat("float.negative"), -3.5f);
    EXPECT_EQ(store.GetFloat("float.inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(store.HasKey("string.empty"));
    EXPECT_EQ(store.GetString("string.empty", "default"), "");
    EXPECT_EQ(store.GetString("string.utf8"), "Ünïcødé ☃");
    EXPECT_EQ(store.GetString("string.long"), longText);
    EXPECT_EQ(store.GetString("string.nul"), withNul);
    EXPECT_EQ(store.GetString("overwritten"), "now text");
    EXPECT_EQ(store.GetInt("overwritten", -1), -1) << "the old int must be gone after a string write";
    EXPECT_FALSE(store.HasKey("never.written"));
    EXPECT_EQ(store.GetInt("never.written", 42), 42);
}

// All three values stand for five and would be easy to convert, which shows that a getter of
// another type does not convert but gives the default.
TEST_F(PreferenceStoreTest, ReadingWithAnotherTypeGivesTheDefault) {
    PreferenceStore store(File());
    store.SetInt("int", 5);
    store.SetFloat("float", 5.0f);
    store.SetString("string", "5");

    struct Case {
        const char* key;
        bool intReadable, floatReadable, stringReadable;
    };
    const Case cases[] = {
        {"int", true, false, false},
        {"float", false, true, false},
        {"string", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -1), c.intReadable ? 5 : -1);
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.floatReadable ? 5.0f : -1.0f);
        EXPECT_EQ(store.GetString(c.key, "none"), c.stringReadable ? "5" : "none");
        // The key exists whatever type is asked for, so HasKey cannot tell whether a given getter
        // will find its value.
        EXPECT_TRUE(store.HasKey(c.key));
    }
}

TEST_F(PreferenceStoreTest, DeletingKeysLastsAcrossReopen) {
    {
        PreferenceStore store(File());
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.DeleteKey("b");
        // Deleting a key that does not exist must do nothing and leave the others readable.
        store.DeleteKey("not.there");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("b", -1), -1);
    }
    {
        PreferenceStore store(File());
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetInt("c"), 3);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        store.SetInt("after", 9);
    }
    // The third store shows that both the clearing and the write made after it reached the file.
    PreferenceStore store(File());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 9) << "the store must still take writes after DeleteAll";
}

TEST_F(PreferenceStoreTest, KeysAreTakenLiterally) {
    // Each key gets its place in the list plus 100 as its value, so two keys taken for one would
    // show as a wrong number. The pair with and without a NUL would collide if a key were cut at
    // the NUL, the last pair if case were ignored.
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "''; DROP TABLE preferences; --",
        "\"); DELETE FROM preferences; --",
        "%",
        "_",
        "a%",
        "?1",
        " spaced key ",
        std::string("nul\0inside", 10),
        std::string("nul"),
        "Ünïcødé",
        "karv.game.username",
        "KARV.GAME.USERNAME",
    };
    {
        PreferenceStore store(File());
        for (std::size_t i = 0; i < keys.size(); ++i) store.SetInt(keys[i], static_cast<int>(i) + 100);
        // Wildcards and case must not reach other keys.
        store.DeleteKey("%%");
        store.DeleteKey("karv.game.%");
    }
    PreferenceStore store(File());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int>(i) + 100)
            << "key #" << i << " \"" << keys[i] << "\"";
    }
    // This one is a stored key, so exactly it must go, while the other keys with wildcard
    // characters stay.
    store.DeleteKey("%");
    EXPECT_FALSE(store.HasKey("%"));
    EXPECT_TRUE(store.HasKey("a%"));
    EXPECT_TRUE(store.HasKey("_"));
}

TEST_F(PreferenceStoreTest, UnusableFileIsMovedAsideAndDefaultsApply) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*make)(const fs::path& file);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& file) {
             WriteBytes(file, "this is not a database, just some bytes\x01\x02\xff");
         }},
        {"database header over garbage pages",
         [](const fs::path& file) {
             {
                 // The inner block closes the store before its file is read back and damaged.
                 PreferenceStore store(file);
                 for (int i = 0; i < 200; ++i)
                     store.SetString("key" + std::to_string(i), std::string(100, 'v'));
             }
             std::string bytes = ReadBytes(file);
             // SQLite's header fills the first 100 bytes, so starting at 100 leaves it intact and
             // the file still looks like a database. From there every seventh byte is overwritten:
             // at 100 the value is 3100, which is 28 once cut to a byte.
             for (std::size_t i = 100; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
             WriteBytes(file, bytes);
         }},
        {"database of another program",
         [](const fs::path& file) { ExecOnFile(file, "CREATE TABLE scores (name TEXT, points INTEGER);"); }},
        {"preferences table of another shape",
         [](const fs::path& file) {
             // The table has the expected name but other columns, so finding the name must not be
             // enough to accept the file.
             ExecOnFile(file,
                        "CREATE TABLE preferences (name TEXT, number INTEGER); PRAGMA user_version = 1;");
         }},
        {"newer schema version",
         [](const fs::path& file) {
             ExecOnFile(file,
                        "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                        "PRAGMA user_version = 7;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the count of files moved aside at one.
        TempDir caseDir;
        const fs::path file = caseDir.Path() / "preferences.sqlite";
        c.make(file);
        // Read before the store opens the file, since afterwards the path holds the new database.
        const std::string original = ReadBytes(file);

        LogCapture log;
        {
            PreferenceStore store(file);
            EXPECT_EQ(store.GetInt("key1", 77), 77);
            // The damaged database stored key1 as text, so GetInt would give the default even if
            // the old data were still read; HasKey is what shows that it is gone.
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("fresh", 5);
        }
        const std::vector<fs::path> aside = FilesStartingWith(caseDir.Path(), "preferences.sqlite.corrupt-");
        ASSERT_EQ(aside.size(), 1u) << "the old file must be kept beside the new one";
        EXPECT_EQ(ReadBytes(aside[0]), original) << "the old file must be kept byte for byte";
        // The warnings must name both the path in use and the one the old file was moved to, so
        // that a user can find the data again.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, aside[0].string()));

        // Drops the warnings of the first opening, so that the check below sees only what
        // reopening logs.
        log.Clear();
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("fresh"), 5);
        EXPECT_FALSE(log.Contains(LogLevel::Warning, "unusable")) << "the fresh file must be accepted";
    }
}

TEST_F(PreferenceStoreTest, StaleJournalTravelsWithTheCorruptFile) {
    // SQLite looks for a rollback journal under the database's name plus this suffix. One left
    // beside a new database could be taken as belonging to it.
    const fs::path journal = File().string() + "-journal";
    WriteBytes(File(), "garbage");
    WriteBytes(journal, "stale journal");
    PreferenceStore store(File());
    EXPECT_FALSE(fs::exists(journal)) << "the old journal must not stay beside the fresh file";
    const std::vector<fs::path> aside = FilesStartingWith(dir.Path(), "preferences.sqlite.corrupt-");
    ASSERT_EQ(aside.size(), 2u) << "the file and its journal";
    // The journal's name is the moved file's name with a suffix, so the shorter of the two is the
    // database, in whatever order the folder lists them.
    const fs::path& moved = aside[0].string().size() < aside[1].string().size() ? aside[0] : aside[1];
    EXPECT_EQ(ReadBytes(moved), "garbage");
    EXPECT_EQ(ReadBytes(moved.string() + "-journal"), "stale journal");
    store.SetInt("works", 1);
    EXPECT_EQ(store.GetInt("works"), 1);
}

// The time is passed in, so the names are predictable. The function only proposes a name; each one
// has to be written as a file before the next call sees it as taken and counts up.
TEST_F(PreferenceStoreTest, CorruptNamesNeverReuseAKeptFile) {
    const fs::path first = CorruptFileName(File(), 1700000000);
    EXPECT_EQ(first.filename(), "preferences.sqlite.corrupt-1700000000");
    WriteBytes(first, "kept");
    const fs::path second = CorruptFileName(File(), 1700000000);
    EXPECT_EQ(second.filename(), "preferences.sqlite.corrupt-1700000000-1");
    WriteBytes(second, "kept too");
    EXPECT_EQ(CorruptFileName(File(), 1700000000).filename(), "preferences.sqlite.corrupt-1700000000-2");
}

TEST_F(PreferenceStoreTest, RefusedWritesLogAndKeepTheOldValue) {
    PreferenceStore store(File());
    store.SetInt("key", 1);
    store.SetFloat("float", 2.0f);
    store.SetString("text", "old");

    LogCapture log;
    // The three errors below are expected, so they are kept off the console while the capture
    // counts them.
    SetConsoleLogEnabled(false);
    // One byte over the limit, the smallest length that must be refused; the string below does the
    // same for values.
    store.SetInt(std::string(PreferenceStore::kMaxKeyBytes + 1, 'k'), 1);
    // NaN is refused although infinity is accepted and survives reopening.
    store.SetFloat("float", std::numeric_limits<float>::quiet_NaN());
    store.SetString("text", std::string(PreferenceStore::kMaxStringBytes + 1, 't'));
    SetConsoleLogEnabled(true);

    // One message for each refused write, so none of them fails silently.
    EXPECT_EQ(log.Count("Could not store preference value"), 3);
    EXPECT_FALSE(store.HasKey(std::string(PreferenceStore::kMaxKeyBytes + 1, 'k')));
    EXPECT_EQ(store.GetFloat("float"), 2.0f);
    EXPECT_EQ(store.GetString("text"), "old");
    EXPECT_EQ(store.GetInt("key"), 1);
}

TEST_F(PreferenceStoreTest, FullDiskLogsAnErrorAndLosesNothing) {
    {
        PreferenceStore store(File());
        store.SetInt("kept", 1);
        // The file may grow only a little: the next large write hits the limit as on a full disk.
        rlimit previous{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
        rlimit tight = previous;
        // Only the soft limit is lowered, because a process may raise that again up to the hard
        // limit without special rights. With 1024 bytes to spare, the 256 KiB string cannot fit.
        tight.rlim_cur = static_cast<rlim_t>(fs::file_size(File()) + 1024);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the store can handle.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);

        LogCapture log;
        store.SetString("big", std::string(256 * 1024, 'b'));

        // The limit holds for every file the process writes, so it is lifted before anything else
        // is done.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not store preference value"));
        EXPECT_FALSE(store.HasKey("big"));
        EXPECT_EQ(store.GetInt("kept"), 1);
        // Uses the same store that just failed, so the failed write must not have left it stuck in
        // an open transaction.
        store.SetInt("later", 2);
    }
    PreferenceStore store(File());
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_EQ(store.GetInt("later"), 2) << "writes must work again once there is room";
    EXPECT_FALSE(store.HasKey("big"));
}

TEST_F(PreferenceStoreTest, FolderThatCannotBeMadeKeepsPreferencesInMemory) {
    // A regular file where a folder is needed makes creating the path fail, whatever rights the
    // test runs with.
    WriteBytes(dir.Path() / "blocker", "a file where the folder should be");
    LogCapture log;
    PreferenceStore store(dir.Path() / "blocker" / "data" / "preferences.sqlite");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not open the preference file"));
    store.SetString("name", "kept for this run");
    // The value must be readable from the store that took it, though nothing can reach a file.
    EXPECT_EQ(store.GetString("name"), "kept for this run");
}

TEST(PreferenceStoreRuntimeTest, EachRuntimeHasItsOwnFile) {
    testing::TestRuntime first;
    testing::TestRuntime second;
    {
        // Prefs() takes no runtime and answers for the one whose scope is active, so each block
        // opens its scope before calling it.
        RuntimeScope scope(*first);
        Prefs().SetInt("karv.settings.quality", 1);
        EXPECT_EQ(Prefs().File(), first->DataDir() / "preferences.sqlite");
        EXPECT_EQ(&Prefs(), &first->System<PreferenceStore>()) << "one store per runtime";
    }
    {
        RuntimeScope scope(*second);
        EXPECT_FALSE(Prefs().HasKey("karv.settings.quality"));
        Prefs().SetInt("karv.settings.quality", 2);
    }
    RuntimeScope scope(*first);
    // The second runtime wrote 2 under the same key in between; still reading 1 shows that the
    // stores share nothing.
    EXPECT_EQ(Prefs().GetInt("karv.settings.quality"), 1);
}

}  // namespace
}  // namespace skirmish::platform

// Every file of the seed corpus (and any finding added to it) goes through the same decode
// entry points as the fuzzer, so the normal build keeps what the fuzzer once found.
#include "ClientFixture.h"
#include "NetDecodeTargets.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace skirmish::fuzz {
namespace {

// Lists the regular files directly inside one target's corpus folder, without entering subfolders.
// Directory order is unspecified, so the paths are sorted to make every run replay them in the
// same order. A missing folder throws from the iterator, while an empty one gives an empty list,
// which the callers reject.
std::vector<std::filesystem::path> CorpusFiles(const char* target) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SKIRMISH_FUZZ_CORPUS) / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps line-ending bytes as they are on every platform. A file that cannot be opened
// reads as empty.
platform::Bytes Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return platform::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Mutes the console log for the length of each test, as broken input may make the decoders log a
// lot.
class CorpusReplay : public ::testing::Test {
protected:
    CorpusReplay() { platform::SetConsoleLogEnabled(false); }
    ~CorpusReplay() override { platform::SetConsoleLogEnabled(true); }
};

TEST_F(CorpusReplay, TheRelayTakesEveryCorpusFile) {
    const auto files = CorpusFiles("relay");
    // Without this an empty folder would pass with nothing replayed.
    ASSERT_FALSE(files.empty()) << "no relay corpus under " << SKIRMISH_FUZZ_CORPUS;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const platform::Bytes bytes = Read(file);
        FeedRelay(bytes.data(), bytes.size());
    }
}

TEST_F(CorpusReplay, AClientTakesEveryCorpusFile) {
    const auto files = CorpusFiles("client");
    ASSERT_FALSE(files.empty()) << "no client corpus under " << SKIRMISH_FUZZ_CORPUS;
    // One client takes all files in turn, so state left by one input meets the next; the sorted
    // order keeps such a failure repeatable.
    ClientFixture fixture;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const platform::Bytes bytes = Read(file);
        FeedClient(fixture.Runtime(), bytes.data(), bytes.size());
        // No corpus file may talk the client into believing it is connected.
        EXPECT_FALSE(fixture.Runtime().System<platform::NetworkClient>().IsConnected());
    }
}

TEST_F(CorpusReplay, TheClientRefusesTemplatePathsFromTheNetwork) {
    ClientFixture fixture;
    platform::NetworkClient& net = fixture.Runtime().System<platform::NetworkClient>();
    // Read before feeding, so the check below counts only this packet.
    const auto bad = net.BadPackets();
    // One InstantiateIn record whose template path climbs out of its folder with "..". It must add
    // exactly one to the bad packet count.
    const platform::Bytes input = JoinRecords(
        {{0, platform::wire::Encode(platform::wire::Msg::InstantiateIn,
                                    {1, 1003, "../scenes/Arena", glm::vec3(0), glm::quat(1, 0, 0, 0), 0,
                                     platform::VariantArray{}, false})}});
    FeedClient(fixture.Runtime(), input.data(), input.size());
    EXPECT_EQ(net.BadPackets(), bad + 1);
}

}  // namespace
}  // namespace skirmish::fuzz

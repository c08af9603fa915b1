// libFuzzer entry: bytes from the relay into a client that is in a room.
#include "ClientFixture.h"
#include "NetDecodeTargets.h"

#include "platform/core/Log.h"

namespace {
skirmish::fuzz::ClientFixture* g_fixture = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skirmish::platform::SetConsoleLogEnabled(false);
    static skirmish::fuzz::ClientFixture fixture;
    g_fixture = &fixture;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skirmish::fuzz::FeedClient(g_fixture->Runtime(), data, size);
    return 0;
}

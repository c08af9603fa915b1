// libFuzzer entry: bytes from two clients into the relay.
#include "NetDecodeTargets.h"

#include "platform/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    skirmish::platform::SetConsoleLogEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skirmish::fuzz::FeedRelay(data, size);
    return 0;
}

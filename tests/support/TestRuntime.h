#pragma once
// A runtime for tests: its own temporary data folder, the source assets, a virtual clock.
#include "platform/core/Runtime.h"

#include <filesystem>
#include <initializer_list>
#include <vector>

namespace skirmish::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

struct TestRuntime {
    explicit TestRuntime(std::initializer_list<platform::ComponentRegistrar> registrars = {},
                         std::filesystem::path assetsDir = {}, std::uint64_t seed = 1);
    explicit TestRuntime(const std::vector<platform::ComponentRegistrar>& registrars,
                         std::filesystem::path assetsDir = {}, std::uint64_t seed = 1);

    // Ticks `frames` frames of `dt` seconds each.
    void Run(int frames, float dt = 1.0f / 60.0f);
    // Ticks until `seconds` of engine time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);

    platform::Runtime& operator*() { return runtime; }
    platform::Runtime* operator->() { return &runtime; }

    TempDir data;
    platform::Runtime runtime;
    platform::RuntimeScope scope;
};

}  // namespace skirmish::testing

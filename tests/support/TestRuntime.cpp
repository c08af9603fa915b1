/*
 * Gives each test a platform runtime with a data folder of its own under the system's temp
 * directory. A TestRuntime makes the folder first, hands its path to the runtime through
 * MakeOptions, then opens a scope on that runtime. Members die in reverse order, so the folder is
 * removed after the scope and the runtime have gone. Time moves forward through Run and RunFor,
 * which call Tick with a fixed step.
 */
#include "support/TestRuntime.h"

#include <unistd.h>
#include <atomic>
#include <random>

namespace skirmish::testing {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device seed;
    // The counter separates folders within one process, the process id separates test programs
    // running side by side, and the random number guards against a folder left over under a reused
    // id.
    m_path =
        std::filesystem::temp_directory_path() / ("skirmish-test-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter++) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the program.
    std::filesystem::remove_all(m_path, ignored);
}

namespace {
platform::RuntimeOptions MakeOptions(const std::vector<platform::ComponentRegistrar>& registrars,
                                     std::filesystem::path assetsDir, const std::filesystem::path& dataDir,
                                     std::uint64_t seed) {
    platform::RuntimeOptions options;
    options.name = "test";
    options.seed = seed;
    options.assetsDir = std::move(assetsDir);
    options.dataDir = dataDir;
    options.registrars = registrars;
    return options;
}
}  // namespace

TestRuntime::TestRuntime(std::initializer_list<platform::ComponentRegistrar> registrars,
                         std::filesystem::path assetsDir, std::uint64_t seed)
    : TestRuntime(std::vector<platform::ComponentRegistrar>(registrars), std::move(assetsDir), seed) {}

// Needs `data` declared before `runtime` and `runtime` before `scope`: members are built in
// declaration order, and each initialiser here uses the one before it.
TestRuntime::TestRuntime(const std::vector<platform::ComponentRegistrar>& registrars,
                         std::filesystem::path assetsDir, std::uint64_t seed)
    : runtime(MakeOptions(registrars, std::move(assetsDir), data.Path(), seed)), scope(runtime) {}

void TestRuntime::Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) runtime.Tick(dt);
}

void TestRuntime::RunFor(float seconds, float dt) {
    // The small margin absorbs rounding: if sixty steps of 1/60 s add up to a hair under 1.0, no
    // sixty-first tick is run.
    const double end = runtime.FrameTime() + seconds - 1e-6;
    while (runtime.FrameTime() < end) runtime.Tick(dt);
}

}  // namespace skirmish::testing

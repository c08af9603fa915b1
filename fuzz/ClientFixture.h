/*
 * Builds a small throwaway world on disk and a runtime that reads from it, so a client can be fed
 * packets without the game's own assets. The constructor writes the files first, then creates the
 * runtime and makes it current; the destructor undoes this in reverse. One fixture can serve many
 * inputs, since the runtime lives as long as the fixture does.
 */
#pragma once
// A runtime for feeding the client: its own temporary assets (one networked template) and
// data folder, removed when it goes.
#include "platform/core/Runtime.h"
#include "platform/net/NetComponents.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace skirmish::fuzz {

class ClientFixture {
public:
    ClientFixture() {
        // Process id plus a random number keeps fixtures in parallel processes out of each other's
        // folders.
        m_root = std::filesystem::temp_directory_path() / ("skirmish-decode-" + std::to_string(::getpid()) +
                                                           "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_root / "assets" / "templates");
        // The temporary stream closes at the end of this statement, so the template is complete on
        // disk before the runtime is created.
        std::ofstream(m_root / "assets" / "templates" / "Box.json")
            << R"({"name": "Box", "components": [{"type": "NetworkView"}]})";
        platform::RuntimeOptions options;
        options.assetsDir = m_root / "assets";
        options.dataDir = m_root / "data";
        options.registrars = {&platform::RegisterNetComponents};
        m_runtime = std::make_unique<platform::Runtime>(options);
        m_scope = std::make_unique<platform::RuntimeScope>(*m_runtime);
    }
    ~ClientFixture() {
        // The scope refers to the runtime, so it goes first. Both are reset by hand because
        // members would otherwise outlive this body, and the folder is removed inside it.
        m_scope.reset();
        m_runtime.reset();
        // The error_code overload reports a failed removal instead of throwing out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    platform::Runtime& Runtime() { return *m_runtime; }

private:
    std::filesystem::path m_root;
    std::unique_ptr<platform::Runtime> m_runtime;
    std::unique_ptr<platform::RuntimeScope> m_scope;
};

}  // namespace skirmish::fuzz

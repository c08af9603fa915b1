// Figures of the animators: a match's worth of rigged characters, each frame.
#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

namespace {

using namespace skirmish::platform;

// Characters doing what they do in a match: walking, running, strafing, crouching, firing,
// most of them looking at someone.
void BM_AnimatorUpdate(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    // The process id keeps benchmark runs going on at the same time out of each other's folder.
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("skirmish-bench-anim-" + std::to_string(::getpid()));
    {
        RuntimeOptions options;
        options.dataDir = dataDir;
        options.registrars = {&RegisterPhysicsComponents, &RegisterAnimComponents, &RegisterRenderComponents};
        Runtime runtime(options);
        RuntimeScope scope(runtime);
        const int count = static_cast<int>(state.range(0));
        std::vector<Animator*> animators;
        for (int i = 0; i < count; ++i) {
            // Rows of eight, 2 m apart: character 13 stands at x = 10, z = 2.
            const glm::vec3 at(static_cast<float>(i % 8) * 2.0f, 0.0f, static_cast<float>(i / 8) * 2.0f);
            auto body = runtime.Content().Instantiate(i % 2 ? "CharacterBodyRecon" : "CharacterBodyDelta", at,
                                                      glm::quat(1, 0, 0, 0));
            if (!body) {
                state.SkipWithError(body.Error().ToString().c_str());
                return;
            }
            Animator* animator = body.Value()->GetComponent<Animator>();
            // The different cycle lengths mix the states across the crowd. Character 7, for
            // example, gets Vertical 2, Horizontal 0, crouching and GunType 1.
            animator->SetFloat("Vertical", static_cast<float>(i % 5) * 2.0f - 2.0f);
            animator->SetFloat("Horizontal", static_cast<float>(i % 3) * 3.0f - 3.0f);
            animator->SetBool("Crouch", i % 7 == 0);
            animator->SetInteger("GunType", i % 4 == 0 ? 3 : 1);
            // Two characters in three look at a point set off from their own position, so the
            // look-at work is part of the figure.
            if (i % 3 != 0) {
                animator->SetLookAtWeight(1.0f, 0.3f, 0.8f, 1.0f, 0.5f);
                animator->SetLookAtPosition(at + glm::vec3(3.0f, 1.6f, 5.0f));
            }
            animators.push_back(animator);
        }
        AnimationSystem& system = AnimationSystem::Of(runtime);
        int frame = 0;
        // Only this loop is timed; loading and placing the characters stays outside. Shots go
        // round in turn: frame 0 restarts character 0, frame 10 character 1, and with 32
        // characters each fires again after 320 frames.
        for (auto _ : state) {
            // A shot now and then restarts a fire state on the upper layer.
            if (frame % 10 == 0)
                animators[static_cast<std::size_t>(frame / 10) % animators.size()]->Play("RifleFire", 1,
                                                                                         0.0f);
            // A fixed step gives the same animation sequence however fast the machine is.
            system.Advance(1.0f / 60.0f);
            ++frame;
        }
        // Counts character updates, so 1000 iterations with 32 characters report 32000 items.
        state.SetItemsProcessed(state.iterations() * count);
    }
    // The runtime ended with the block above, so it no longer uses the folder. The error code
    // makes a failed removal pass quietly instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_AnimatorUpdate)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

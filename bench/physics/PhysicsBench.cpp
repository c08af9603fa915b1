// Figures of the physics world and the navigation mesh on the shipped maps.
#include "match/GameComponents.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "player/WalkScene.h"
#include "weapons/kx_Bullet.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace skirmish::platform;

const char* const kMaps[] = {"Outpost", "Ridge"};

std::filesystem::path BenchDataDir(const char* purpose) {
    return std::filesystem::temp_directory_path() /
           ("skirmish-bench-" + std::string(purpose) + "-" + std::to_string(::getpid()));
}

// A runtime with a map loaded and its navigation mesh ready, on a data folder of its own
// (removed afterwards unless it holds a cache the next run wants).
struct LoadedMap {
    std::filesystem::path dataDir;
    bool removeDataDir;
    std::unique_ptr<Runtime> runtime;

    explicit LoadedMap(const char* map, std::filesystem::path folder = BenchDataDir("fresh"),
                       bool keep = false)
        : dataDir(std::move(folder)), removeDataDir(!keep) {
        if (removeDataDir) std::filesystem::remove_all(dataDir);
        RuntimeOptions options;
        options.dataDir = dataDir;
        // Maps name game components too (spawn points, ladders, the match systems) and run in a room.
        options.registrars = skirmish::AllComponentRegistrars();
        runtime = std::make_unique<Runtime>(options);
        RuntimeScope scope(*runtime);
        if (!skirmish::EnterPracticeRoom(*runtime, map)) return;
        if (!runtime->Content().LoadScene(map)) return;
        runtime->Tick(Runtime::kFixedStep);
    }
    ~LoadedMap() {
        runtime.reset();
        std::error_code ec;
        if (removeDataDir) std::filesystem::remove_all(dataDir, ec);
    }
};

void BM_Raycast(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    LoadedMap map(kMaps[state.range(0)]);
    RuntimeScope scope(*map.runtime);
    auto& physics = map.runtime->System<PhysicsWorld>();
    Random random(7);
    std::int64_t hits = 0;
    for (auto _ : state) {
        // Eye-height rays in random directions from random points, as bullets and sight checks cast them.
        const glm::vec3 origin(random.Range(-60.0f, 60.0f), 6.0f, random.Range(-60.0f, 60.0f));
        glm::vec3 dir = random.OnUnitSphere();
        dir.y = -std::abs(dir.y) * 0.3f;
        auto hit = physics.Raycast(origin, dir, 100.0f);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_Raycast)->Arg(0)->Arg(1);

void BM_CharacterMove(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    LoadedMap map("Outpost");
    RuntimeScope scope(*map.runtime);
    auto& physics = map.runtime->System<PhysicsWorld>();
    std::vector<CharacterController*> characters;
    for (int i = 0; i < 16; ++i) {
        auto& object = map.runtime->GetScene().CreateObject("Walker");
        object.GetTransform().SetPosition({-14.0f + 2.0f * static_cast<float>(i), 4.5f, -2.0f});
        characters.push_back(&object.AddComponent<CharacterController>());
    }
    int step = 0;
    for (auto _ : state) {
        // Walk in a slow circle so the capsules keep meeting ground, crates and each other.
        const float angle = static_cast<float>(step++) * 0.01f;
        const glm::vec3 dir(std::cos(angle), 0.0f, std::sin(angle));
        for (CharacterController* cc : characters) {
            cc->Move((dir * 4.0f + glm::vec3(0, cc->IsGrounded() ? -2.0f : -9.81f, 0)) * Runtime::kFixedStep);
        }
        physics.Step(Runtime::kFixedStep);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharacterMove);

void BM_NavmeshBuild(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    for (auto _ : state) {
        // Loading the map included; no cache, so every iteration builds.
        LoadedMap map(kMaps[state.range(0)]);
        RuntimeScope scope(*map.runtime);
        if (!map.runtime->System<Navigation>().Ready()) state.SkipWithError("no navigation mesh");
    }
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_NavmeshBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_NavmeshFromCache(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    const auto folder = BenchDataDir("cache");
    { LoadedMap warm(kMaps[state.range(0)], folder, true); }
    for (auto _ : state) {
        LoadedMap map(kMaps[state.range(0)], folder, true);
        RuntimeScope scope(*map.runtime);
        if (!map.runtime->System<Navigation>().LoadedFromCache()) state.SkipWithError("not from the cache");
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_NavmeshFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindPath(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    LoadedMap map(kMaps[state.range(0)]);
    RuntimeScope scope(*map.runtime);
    auto& nav = map.runtime->System<Navigation>();
    Random random(11);
    std::int64_t complete = 0;
    for (auto _ : state) {
        const glm::vec3 a(random.Range(-70.0f, 70.0f), 5.0f, random.Range(-70.0f, 70.0f));
        const glm::vec3 b(random.Range(-70.0f, 70.0f), 5.0f, random.Range(-70.0f, 70.0f));
        NavPath path = nav.FindPath(a, b);
        complete += path.status == NavPathStatus::Complete;
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["complete%"] =
        100.0 * static_cast<double>(complete) / static_cast<double>(state.iterations());
    state.SetLabel(kMaps[state.range(0)]);
}
BENCHMARK(BM_FindPath)->Arg(0)->Arg(1);

void BM_Crowd16(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    LoadedMap map("Outpost");
    RuntimeScope scope(*map.runtime);
    auto& nav = map.runtime->System<Navigation>();
    std::vector<NavMeshAgent*> agents;
    Random random(5);
    for (int i = 0; i < 16; ++i) {
        auto& object = map.runtime->GetScene().CreateObject("Bot");
        object.GetTransform().SetPosition({random.Range(-20.0f, 20.0f), 3.0f, random.Range(-20.0f, 20.0f)});
        agents.push_back(&object.AddComponent<NavMeshAgent>());
    }
    int frame = 0;
    for (auto _ : state) {
        // New destinations now and then, as bots pick patrol points and covers.
        if (frame++ % 100 == 0) {
            for (NavMeshAgent* agent : agents) {
                agent->SetDestination({random.Range(-60.0f, 60.0f), 3.0f, random.Range(-60.0f, 60.0f)});
            }
        }
        nav.UpdateCrowd(Runtime::kFixedStep);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Crowd16);

// The rays alone of 200 bullets in one frame on Outpost: each covers two steps of a 300 units/s
// shot (10 units), from eye height over the ground, nearly level.
void BM_BulletRays(benchmark::State& state) {
    SetConsoleLogEnabled(false);
    LoadedMap map("Outpost");
    RuntimeScope scope(*map.runtime);
    const auto* terrain = map.runtime->GetScene().FindObjectOfType<TerrainCollider>();
    if (!terrain) return state.SkipWithError("Outpost has no terrain");
    auto& physics = map.runtime->System<PhysicsWorld>();
    struct Ray {
        glm::vec3 from, direction;
    };
    std::vector<Ray> rays;
    Random random(11);
    for (int i = 0; i < 200; ++i) {
        const float x = random.Range(-40.0f, 40.0f), z = random.Range(-40.0f, 40.0f);
        const glm::quat aim = EulerToQuat({random.Range(-5.0f, 5.0f), random.Range(0.0f, 360.0f), 0.0f});
        rays.push_back({{x, terrain->SurfaceHeight(x, z) + 1.6f, z}, aim * glm::vec3(0, 0, 1)});
    }
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : rays) {
            auto hit = physics.Raycast(ray.from, ray.direction, 10.0f);
            hits += hit.has_value();
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rays.size()));
    state.counters["s/ray"] = benchmark::Counter(static_cast<double>(state.iterations() * rays.size()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit%"] =
        100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations() * rays.size());
}
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMicrosecond);

// 200 live bullets advancing one frame on Outpost: one ray each, and the hit's effects for the
// few that strike something this frame. Shots leave from eye height over the ground, nearly
// level, so their rays run close to the terrain as real fire does. Spent bullets are fired
// again (about one in twelve each frame); with the argument 0 that firing, the gun's work, is
// timed too, with 1 it is left out.
void BM_BulletStep(benchmark::State& state) {
    const bool timeFiring = state.range(0) == 0;
    SetConsoleLogEnabled(false);
    LoadedMap map("Outpost");
    RuntimeScope scope(*map.runtime);
    const auto* terrain = map.runtime->GetScene().FindObjectOfType<TerrainCollider>();
    if (!terrain) return state.SkipWithError("Outpost has no terrain");
    constexpr int kBullets = 200;
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr int kFramesInMap = 20;  // 100 units at 300 units/s
    Random random(11);
    std::vector<skirmish::kx_Bullet*> bullets;
    auto arm = [&](skirmish::kx_Bullet& bullet) {
        bullet.Object().SetActive(true);
        const float x = random.Range(-40.0f, 40.0f), z = random.Range(-40.0f, 40.0f);
        const glm::vec3 from(x, terrain->SurfaceHeight(x, z) + 1.6f, z);
        const float yaw = random.Range(0.0f, 360.0f);
        bullet.GetTransform().SetPositionAndRotation(from,
                                                     EulerToQuat({random.Range(-5.0f, 5.0f), yaw, 0.0f}));
        skirmish::BulletData shot;
        shot.Damage = 30.0f;
        shot.Speed = 300.0f;
        shot.MaxSpread = 2.0f;
        shot.Spread = 1.0f;
        shot.isNetwork = true;
        bullet.SetUp(shot);
    };
    for (int i = 0; i < kBullets; ++i) {
        auto& bullet = map.runtime->GetScene().CreateObject("Bullet").AddComponent<skirmish::kx_Bullet>();
        arm(bullet);
        bullets.push_back(&bullet);
    }
    std::vector<int> age(bullets.size(), 0);
    std::int64_t hits = 0;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        for (skirmish::kx_Bullet* bullet : bullets) {
            bullet->Step(kFrame);
            hits += bullet->hasHit;
        }
        if (!timeFiring) state.PauseTiming();
        // Shots that hit or left the map are fired again, so the rays keep crossing it.
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            if (bullets[i]->hasHit || ++age[i] > kFramesInMap) {
                arm(*bullets[i]);
                age[i] = 0;
            }
        }
        // The frame's end drops the flight timers the new shots replaced, as a running game does.
        map.runtime->Sequences().RunDue(map.runtime->Time(), ++frame);
        if (!timeFiring) state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBullets);
    state.counters["s/bullet"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBullets),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit%"] =
        100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations() * kBullets);
    state.SetLabel(timeFiring ? "travel and firing" : "travel");
}
BENCHMARK(BM_BulletStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

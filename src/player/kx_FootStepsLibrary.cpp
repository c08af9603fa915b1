/*
 * Chooses the sound of a footstep in two stages: ClipsFor returns the list that suits the ground
 * by reference, and PickNext draws from a list and reorders it, so the memory of the last clip
 * lives in the list's own order.
 */
#include "player/kx_FootStepsLibrary.h"

#include "platform/core/Fields.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

#include <utility>

namespace skirmish {

std::string kx_FootStepsLibrary::PickNext(std::vector<std::string>& clips, platform::Random& random) {
    if (clips.empty()) return {};
    if (clips.size() == 1) return clips.front();
    // Index 0 holds the last clip, so the draw starts at 1. With [a, b, c] and a draw of 2 the
    // list becomes [c, b, a]: c plays and cannot come next.
    const int n = random.Range(1, static_cast<int>(clips.size()));
    std::swap(clips[static_cast<std::size_t>(n)], clips[0]);
    return clips[0];
}

std::vector<std::string>& kx_FootStepsLibrary::ClipsFor(bool climbing, platform::Runtime& runtime,
                                                        const glm::vec3& from, float rayLength,
                                                        std::uint32_t mask) {
    if (climbing) return MetalStepSounds;
    platform::PhysicsWorld& world = runtime.System<platform::PhysicsWorld>();
    if (auto hit = world.Raycast(from, glm::vec3(0.0f, -1.0f, 0.0f), rayLength, mask,
                                 platform::QueryTriggers::Ignore)) {
        if (hit->Tag() == "Water") return WatertepSounds;
        if (hit->Tag() == "Metal") return MetalStepSounds;
    }
    // A ray that hits nothing and a ground with another tag both end here.
    return m_FootstepSounds;
}

void kx_FootStepsLibrary::ReadFields(platform::FieldReader& fields) {
    fields.Read("m_FootstepSounds", m_FootstepSounds);
    fields.Read("WatertepSounds", WatertepSounds);
    fields.Read("MetalStepSounds", MetalStepSounds);
}

}  // namespace skirmish

#include "player/kx_FootStepsLibrary.h"

#include "platform/core/Fields.h"
#include "platform/core/Random.h"

#include <utility>

namespace skirmish {

std::string kx_FootStepsLibrary::PickNext(std::vector<std::string>& clips, platform::Random& random) {
    if (clips.empty()) return {};
    if (clips.size() == 1) return clips.front();
    const int n = random.Range(1, static_cast<int>(clips.size()));
    std::swap(clips[static_cast<std::size_t>(n)], clips[0]);
    return clips[0];
}

void kx_FootStepsLibrary::ReadFields(platform::FieldReader& fields) {
    fields.Read("m_FootstepSounds", m_FootstepSounds);
    fields.Read("WatertepSounds", WatertepSounds);
    fields.Read("MetalStepSounds", MetalStepSounds);
}

}  // namespace skirmish

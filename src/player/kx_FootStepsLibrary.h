#pragma once
// Footstep clips by ground: default, water ("Water" tag) and metal ("Metal" tag, and every
// ladder step). Element 0 of each list is the clip played last.
#include "platform/core/Component.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class Random;
class Runtime;
}  // namespace platform

class kx_FootStepsLibrary : public platform::Component {
public:
    std::vector<std::string> m_FootstepSounds;
    std::vector<std::string> WatertepSounds;
    std::vector<std::string> MetalStepSounds;

    // Picks a clip other than the last one played and makes it the last one; "" when the
    // list is empty.
    static std::string PickNext(std::vector<std::string>& clips, platform::Random& random);

    // The clips for a step: metal while climbing, else by the tag of the ground a ray of
    // `rayLength` finds straight below `from` on the layers of `mask`.
    std::vector<std::string>& ClipsFor(bool climbing, platform::Runtime& runtime, const glm::vec3& from,
                                       float rayLength, std::uint32_t mask);

    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

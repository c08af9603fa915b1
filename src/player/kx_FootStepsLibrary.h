#pragma once
// Footstep clips by ground: default, water ("Water" tag) and metal ("Metal" tag, and every
// ladder step). Element 0 of each list is the clip played last.
#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class Random;
}

class kx_FootStepsLibrary : public platform::Component {
public:
    std::vector<std::string> m_FootstepSounds;
    std::vector<std::string> WatertepSounds;
    std::vector<std::string> MetalStepSounds;

    // Picks a clip other than the last one played and makes it the last one; "" when the
    // list is empty.
    static std::string PickNext(std::vector<std::string>& clips, platform::Random& random);

    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

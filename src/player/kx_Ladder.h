#pragma once
// A ladder: three points (0 bottom exit, 1 entry on the ladder, 2 top exit) and two trigger
// volumes the controller recognises by name. The object's forward axis runs up the ladder.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <limits>
#include <string_view>
#include <vector>

namespace skirmish {

namespace platform {
class Collider;
}

class kx_Ladder : public platform::Component {
public:
    static constexpr std::string_view TopColName = "TopTrigger";
    static constexpr std::string_view BottomColName = "BottomTrigger";
    // Seconds after a top exit or a jump-off before the ladder takes the player again.
    static constexpr float kReuseDelay = 1.5f;

    std::vector<platform::Handle<platform::SceneObject>> Points;
    platform::Handle<platform::Collider> TopCollider;
    platform::Handle<platform::Collider> BottomCollider;
    bool HasPending = false;
    int CurrentPoint = 0;
    platform::Handle<platform::SceneObject> InsertionPoint;
    double LastTime = -std::numeric_limits<double>::infinity();

    void ToBottom();
    void ToMiddle();
    void SetToTop();
    void JumpOut();
    // World position of the current point; the ladder's own position when it is missing.
    glm::vec3 GetCurrent() const;
    bool CanUse() const;
    // Up the ladder: the object's forward axis (the ladder is placed so that it runs up).
    glm::vec3 ClimbDirection() const;
    // Horizontal direction from the ladder's face towards the climber.
    glm::vec3 AwayFromFace() const;

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

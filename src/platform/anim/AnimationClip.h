#pragma once
// A clip: keyframed local position, rotation and scale of named bones over time, looping or
// not, with events that call a named handler at a clip time. Clips are content
// (assets/anim/clips/NAME.json) and never change once loaded, so animators share them.
#include "platform/core/AssetError.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace skirmish::platform {

template <typename T>
struct KeyTrack {
    std::vector<float> times;  // ascending
    std::vector<T> values;
    bool Empty() const { return times.empty(); }
};

struct BoneTrack {
    std::string bone;  // a bone's object name; "." is the animator's own object
    KeyTrack<glm::vec3> position;
    KeyTrack<glm::quat> rotation;
    KeyTrack<glm::vec3> scale;
};

struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string function;
};

// What a clip says about one bone at one time; channels it does not key stay unset.
struct BoneSample {
    bool hasPosition = false, hasRotation = false, hasScale = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

class AnimationClip {
public:
    std::string name;
    float length = 1.0f;  // seconds, > 0
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events;  // ascending by time

    // `time` in seconds; a looping clip wraps, a clip that does not loop holds its ends.
    BoneSample Sample(const BoneTrack& track, float time) const;
    float WrapTime(float time) const;

    // `file` names the source in errors.
    static Expected<AnimationClip> Parse(const nlohmann::json& document, const std::string& file);
};

// Value of a track at `time` (linear for vectors, slerp for rotations), holding the end keys.
glm::vec3 SampleTrack(const KeyTrack<glm::vec3>& track, float time);
glm::quat SampleTrack(const KeyTrack<glm::quat>& track, float time);

}  // namespace skirmish::platform

#pragma once
// An animator controller: named parameters, and layers of named states (a clip, a blend tree of
// clips, or empty) joined by transitions on parameter conditions and exit times. Controllers are
// content (assets/anim/controllers/NAME.json) shared by every animator that uses them.
#include "platform/anim/AnimationClip.h"
#include "platform/core/AssetError.h"

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

enum class ParameterType { Float, Int, Bool, Trigger };

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = 0;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct TransitionDef {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    float duration = 0.1f;  // seconds of cross-fade
    float offset = 0.0f;    // normalised time the destination starts at
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state
    bool canTransitionToSelf = false;
    std::vector<TransitionCondition> conditions;
};

struct BlendChild {
    std::string clipName;
    std::shared_ptr<const AnimationClip> clip;
    glm::vec2 position{0.0f};  // threshold in x for a 1D tree
};

struct StateDef {
    enum class Kind { Empty, Clip, Blend1D, Blend2D };
    std::string name;
    Kind kind = Kind::Empty;
    std::string clipName;
    std::shared_ptr<const AnimationClip> clip;
    std::vector<BlendChild> children;  // blend trees
    int blendX = -1, blendY = -1;      // parameter indices of the blend tree
    float speed = 1.0f;
    int speedParameter = -1;  // a float parameter that multiplies the speed
    bool hasEvents = false;   // one of its clips has events (set once its clips are known)
};

struct LayerDef {
    std::string name;
    float weight = 1.0f;
    std::vector<std::string> mask;  // bones this layer may move; empty: every bone
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;
    // Indices into `transitions`: those from any state, and those of each state.
    std::vector<int> anyTransitions;
    std::vector<std::vector<int>> stateTransitions;
};

class AnimatorController {
public:
    std::string name;
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers;

    int FindParameter(std::string_view parameterName) const;
    int FindState(int layer, std::string_view stateName) const;
    // Every clip the controller plays, once each.
    std::vector<std::shared_ptr<const AnimationClip>> Clips() const;
    // Once the clips are resolved: notes which states have events.
    void NoteEvents();

    // Clip names stay unresolved; the animation system fills them in.
    static Expected<AnimatorController> Parse(const nlohmann::json& document, const std::string& file);
};

}  // namespace skirmish::platform

#pragma once
// Plays an animator controller on the bones below its object: named parameters, states on
// layers, transitions and cross-fades, animation events and a look-at posture. The animation
// system advances it once per frame, after the frame callbacks, headless or not.
#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skirmish::platform {

class SceneObject;
class Transform;

struct AnimatorStateInfo {
    std::string_view name;        // empty when the layer plays nothing
    float normalizedTime = 0.0f;  // whole loops plus the fraction of the current one
    float length = 0.0f;          // seconds of one loop at speed 1
    float speed = 1.0f;
    bool loop = false;
    bool IsName(std::string_view stateName) const { return name == stateName; }
};

class Animator : public Component {
public:
    // Play without a time keeps a state that already plays and starts any other one at 0.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    float speed = 1.0f;

    void ReadFields(FieldReader& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Loads the controller by name; false (and a logged error) when it cannot be loaded.
    bool SetController(std::string_view name);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_controller.get(); }

    // Parameters. An unknown name or a parameter of another type is logged once and ignored.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also reads a trigger that waits
    bool HasParameter(std::string_view name) const;

    // Layers and states. `layer` -1 picks the first layer that has the state.
    int LayerCount() const;
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool HasState(int layer, std::string_view stateName) const;
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    // Fades from what the layer shows now to the state over `seconds`.
    void CrossFade(std::string_view stateName, float seconds, int layer = -1,
                   float normalizedTime = kKeepTime);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    std::string_view CurrentStateName(int layer) const { return GetCurrentAnimatorStateInfo(layer).name; }
    bool IsInTransition(int layer) const;
    // How far the layer's transition has come, 0..1 (0 outside a transition): the weight of the
    // next state; the current one weighs the rest.
    float TransitionWeight(int layer) const;
    // Seconds of one loop of a clip the controller plays, or of a state's motion; 0 when unknown.
    float ClipLength(std::string_view clipName) const;
    float StateLength(std::string_view stateName, int layer = -1) const;

    // Animation events call every handler registered under the event's function name; a handler
    // goes when its owner is destroyed.
    void AddEventHandler(std::string function, Component& owner, std::function<void()> handler);
    void RemoveEventHandlers(const Component& owner);

    // Look-at posture, re-applied after each pose: `weight` scales it all, `body` turns the
    // spine, `head` the neck and head, `eyes` is kept for rigs with eye bones, `clamp` limits
    // the turn (0 free, 0.5 up to 90 degrees, 1 none).
    void SetLookAtWeight(float weight, float body = 0.0f, float head = 1.0f, float eyes = 0.0f,
                         float clamp = 0.5f);
    void SetLookAtPosition(const glm::vec3& worldPosition);
    float LookAtWeight() const { return m_lookAt.weight; }

    // A bone by its object name below this object, or none.
    Transform* GetBoneTransform(std::string_view boneName);

    // Called by the animation system.
    void Advance(float dt);

private:
    struct Parameter {
        ParameterType type;
        float floatValue = 0.0f;
        int intValue = 0;
        bool boolValue = false;  // bools and waiting triggers
    };
    struct LayerState {
        int state = -1;
        float time = 0.0f;  // normalised
        int next = -1;
        float nextTime = 0.0f;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
        bool freshCurrent = true;  // events at time 0 fire on the first frame of a state
        bool freshNext = true;
    };
    struct Bone {
        Handle<SceneObject> object;
        Transform* transform = nullptr;
        glm::vec3 bindPosition{0.0f};
        glm::quat bindRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 bindScale{1.0f};
    };
    struct PoseSum {
        glm::vec3 position{0.0f};
        glm::vec4 rotation{0.0f};
        glm::vec3 scale{0.0f};
        float positionWeight = 0.0f, rotationWeight = 0.0f, scaleWeight = 0.0f;
    };
    struct Motion {
        const AnimationClip* clip;
        float weight;
    };
    struct EventHandler {
        std::string function;
        Handle<Component> owner;
        std::function<void()> call;
    };
    struct LookAt {
        float weight = 0.0f, body = 0.0f, head = 1.0f, eyes = 0.0f, clamp = 0.5f;
        glm::vec3 position{0.0f};
        bool hasPosition = false;
    };

    // Animator.cpp: parameters, states and events.
    Parameter* FindParameter(std::string_view name, ParameterType type, const char* operation);
    const Parameter* FindParameter(std::string_view name, ParameterType type, const char* operation) const;
    int ResolveLayer(std::string_view stateName, int layer, int& state) const;
    const StateDef* StateOf(int layer, int state) const;
    AnimatorStateInfo StateInfo(int layer, int state, float normalizedTime) const;
    float StateSpeed(const StateDef& state) const;
    float StateLengthOf(const StateDef& state) const;
    void StepLayer(std::size_t index, float dt);
    bool ConditionsHold(const TransitionDef& transition) const;
    void TryTransitions(std::size_t index);
    void StartTransition(std::size_t index, int to, float seconds, float normalizedTime);
    void CollectEvents(const StateDef& state, float from, float to, bool inclusiveStart);
    void DispatchEvents();
    void WarnOnce(const std::string& message) const;

    // AnimatorPose.cpp: motions, blending, bones and look-at.
    void BindBones();
    int BoneIndex(std::string_view name);
    const std::vector<int>& TrackBones(const AnimationClip& clip);
    void Motions(const StateDef& state, float weight, std::vector<Motion>& out) const;
    void BlendWeights(const StateDef& state, std::vector<float>& weights) const;
    void EvaluatePose();
    void AddMotion(const Motion& motion, float normalizedTime, const std::vector<bool>& mask);
    void ApplyLookAt();

    std::string m_controllerName;
    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<Parameter> m_parameters;
    std::vector<LayerState> m_layers;
    std::vector<Bone> m_bones;
    std::unordered_map<std::string, int> m_boneIndex;
    std::vector<std::vector<bool>> m_layerMasks;  // per layer, per bone
    // Per clip, the bone of each of its tracks; sorted by clip, looked up for every motion of
    // every frame, so a flat search rather than a hash of nodes.
    std::vector<std::pair<const AnimationClip*, std::vector<int>>> m_trackBones;
    std::vector<PoseSum> m_final;
    std::vector<PoseSum> m_layerSum;
    std::vector<Motion> m_motions;
    std::vector<EventHandler> m_handlers;
    std::vector<std::string> m_pendingEvents;
    std::vector<int> m_lookAtChain;  // bone indices, parent first: spine, chest, neck, head
    LookAt m_lookAt;
    mutable std::vector<std::string> m_warned;
    mutable std::vector<float> m_blendScratch;  // blend tree weights, reused every frame
    bool m_bound = false;
};

}  // namespace skirmish::platform

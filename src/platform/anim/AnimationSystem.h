#pragma once
// The animation service of one runtime: loads clips and controllers once and shares them, and
// advances every live animator after the frame callbacks, so what scripts set in a frame shows
// in that frame's pose. Headless runtimes run it the same way, with the same timings.
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/AssetError.h"
#include "platform/core/RuntimeSystem.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class Animator;
class Runtime;

class AnimationSystem final : public RuntimeSystem {
public:
    explicit AnimationSystem(Runtime& runtime);

    static AnimationSystem& Of(Runtime& runtime);

    void OnStage(TickStage stage, float dt) override;
    // Advances every live animator by `dt` seconds (the runtime calls it once per frame).
    void Advance(float dt);

    // From assets/anim/clips/NAME.json and assets/anim/controllers/NAME.json.
    Expected<std::shared_ptr<const AnimationClip>> Clip(std::string_view name);
    Expected<std::shared_ptr<const AnimatorController>> Controller(std::string_view name);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t LiveAnimators() const { return m_animators.size(); }

private:
    // Parses NAME.json of anim/`folder` once, lets `finish` complete it, and keeps it.
    template <typename T, typename Finish>
    Expected<std::shared_ptr<const T>> Load(
        std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache, const char* folder,
        std::string_view name, Finish finish);
    Status ResolveClips(AnimatorController& controller, const std::string& file);

    Runtime& m_runtime;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> m_clips;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> m_controllers;
    std::vector<Animator*> m_animators;
    bool m_advancing = false;
    bool m_removedWhileAdvancing = false;
};

}  // namespace skirmish::platform

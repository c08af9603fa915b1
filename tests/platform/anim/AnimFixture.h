#pragma once
// Animators on small rigs built in code, with clips and controllers given as JSON text.
#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

namespace skirmish::testing {

class AnimTest : public ::testing::Test {
protected:
    // Parses a clip; the test fails on a parse error.
    std::shared_ptr<const platform::AnimationClip> Clip(const std::string& name, const std::string& json) {
        auto clip = platform::AnimationClip::Parse(nlohmann::json::parse(json), name);
        EXPECT_TRUE(clip.Ok()) << clip.Error().ToString();
        if (!clip) return nullptr;
        clip->name = name;
        auto shared = std::make_shared<const platform::AnimationClip>(std::move(clip.Value()));
        clips[name] = shared;
        return shared;
    }
    // Parses a controller whose clips name those given to Clip().
    std::shared_ptr<const platform::AnimatorController> Controller(const std::string& json) {
        auto controller = platform::AnimatorController::Parse(nlohmann::json::parse(json), "test");
        EXPECT_TRUE(controller.Ok()) << controller.Error().ToString();
        if (!controller) return nullptr;
        for (auto& layer : controller->layers) {
            for (auto& state : layer.states) {
                if (!state.clipName.empty()) state.clip = clips.at(state.clipName);
                for (auto& child : state.children) child.clip = clips.at(child.clipName);
            }
        }
        controller->NoteEvents();
        return std::make_shared<const platform::AnimatorController>(std::move(controller.Value()));
    }
    // An object with an animator and one child bone named "Bone".
    platform::Animator& Rig(const std::string& controllerJson) {
        auto& root = rt->GetScene().CreateObject("Rig");
        rt->GetScene().CreateObject("Bone", &root.GetTransform());
        auto& animator = root.AddComponent<platform::Animator>();
        animator.SetController(Controller(controllerJson));
        return animator;
    }
    platform::Transform& Bone(platform::Animator& animator) { return *animator.GetBoneTransform("Bone"); }
    void Advance(float seconds, float dt = 1.0f / 60.0f) {
        auto& system = platform::AnimationSystem::Of(*rt);
        for (float t = 0.0f; t < seconds - 1e-6f; t += dt) system.Advance(dt);
    }

    TestRuntime rt{{&platform::RegisterPhysicsComponents, &platform::RegisterAnimComponents,
                    &platform::RegisterRenderComponents}};
    std::map<std::string, std::shared_ptr<const platform::AnimationClip>> clips;
};

// A clip turning "Bone" about Y from `from` to `to` degrees over `length` seconds.
inline std::string TurnClip(float from, float to, float length, bool loop, const std::string& events = "[]") {
    return "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
           ", \"bones\": {\"Bone\": {\"rotation\": [[0, [0, " + std::to_string(from) + ", 0]], [" +
           std::to_string(length) + ", [0, " + std::to_string(to) + ", 0]]]}}, \"events\": " + events + "}";
}

// Yaw of a rotation about Y, in degrees.
inline float Yaw(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

}  // namespace skirmish::testing

/*
 * Advances the registered animators after each frame, and loads clips and controllers from
 * content, caching them by name. Both kinds go through Load; a controller then gets its clips
 * through Clip, so controllers naming the same clip share one copy. The animator list holds plain
 * pointers, so an animator must be removed before it is destroyed. Remove only empties the slot
 * while Advance is running, and Advance clears the empty slots at the end.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Content.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

namespace skirmish::platform {
namespace {

// Names come from content files and must stay plain file names inside the anim folder.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    // The set has no slash, backslash or colon, and two dots in a row are refused: "run.v2"
    // passes, "a..b" does not.
    return std::all_of(name.begin(), name.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ' ' || c == '.';
                       }) &&
           name.find("..") == std::string_view::npos;
}

}  // namespace

AnimationSystem::AnimationSystem(Runtime& runtime) : m_runtime(runtime) {}

AnimationSystem& AnimationSystem::Of(Runtime& runtime) {
    return runtime.System<AnimationSystem>();
}

void AnimationSystem::OnStage(TickStage stage, float dt) {
    if (stage == TickStage::AfterFrame) Advance(dt);
}

void AnimationSystem::Advance(float dt) {
    m_advancing = true;
    // Event handlers may enable or remove animators; those added now start next frame.
    const std::size_t count = m_animators.size();
    // Goes by index because a handler may add an animator, and growing the vector would invalidate
    // iterators. An empty slot belongs to an animator removed during this pass.
    for (std::size_t i = 0; i < count; ++i) {
        if (Animator* animator = m_animators[i]) animator->Advance(dt);
    }
    m_advancing = false;
    // The bones carry hit zones.
    if (count > 0) {
        // Told once, after all animators have moved their bones, and only if a physics world
        // exists.
        if (PhysicsWorld* physics = m_runtime.FindSystem<PhysicsWorld>()) physics->PosesMoved();
    }
    if (m_removedWhileAdvancing) {
        std::erase(m_animators, nullptr);
        m_removedWhileAdvancing = false;
    }
}

template <typename T, typename Finish>
Expected<std::shared_ptr<const T>> AnimationSystem::Load(
    std::map<std::string, std::shared_ptr<const T>, std::less<>>& cache, const char* folder,
    std::string_view name, Finish finish) {
    // The name check can be skipped on a hit, since only names that passed it are stored. Failures
    // are not cached, so the next request tries the file again.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string relative = std::string("anim/") + folder + "/" + std::string(name) + ".json";
    if (!PlainName(name)) return AssetError{relative, "", "not a plain asset name"};
    auto document = m_runtime.Content().LoadJson(relative);
    if (!document) return document.Error();
    const std::string file = m_runtime.Content().AssetPath(relative).string();
    auto parsed = T::Parse(*document.Value(), file);
    if (!parsed) return parsed.Error();
    if (parsed->name.empty()) parsed->name = std::string(name);
    // Runs while the asset can still be changed; after this it is shared as const. If it fails,
    // nothing enters the cache.
    if (Status finished = finish(parsed.Value(), file); !finished) return finished.Error();
    auto shared = std::make_shared<const T>(std::move(parsed.Value()));
    cache.emplace(std::string(name), shared);
    return shared;
}

Expected<std::shared_ptr<const AnimationClip>> AnimationSystem::Clip(std::string_view name) {
    return Load(m_clips, "clips", name, [](AnimationClip&, const std::string&) { return StatusOk(); });
}

Expected<std::shared_ptr<const AnimatorController>> AnimationSystem::Controller(std::string_view name) {
    return Load(m_controllers, "controllers", name,
                [this](AnimatorController& controller, const std::string& file) {
                    return ResolveClips(controller, file);
                });
}

Status AnimationSystem::ResolveClips(AnimatorController& controller, const std::string& file) {
    for (std::size_t l = 0; l < controller.layers.size(); ++l) {
        auto& states = controller.layers[l].states;
        for (std::size_t s = 0; s < states.size(); ++s) {
            const std::string path = "/layers/" + std::to_string(l) + "/states/" + std::to_string(s);
            auto resolve = [&](const std::string& clipName,
                               std::shared_ptr<const AnimationClip>& out) -> Status {
                auto clip = Clip(clipName);
                // Wraps the clip's own error in the controller's file and state path, such as
                // /layers/0/states/2, so the message shows both where the clip is used and why it
                // failed.
                if (!clip)
                    return AssetError{file, path, "clip \"" + clipName + "\": " + clip.Error().ToString()};
                out = clip.Value();
                return StatusOk();
            };
            StateDef& state = states[s];
            if (state.kind == StateDef::Kind::Clip) {
                if (Status ok = resolve(state.clipName, state.clip); !ok) return ok;
            }
            for (BlendChild& child : state.children) {
                if (Status ok = resolve(child.clipName, child.clip); !ok) return ok;
            }
        }
    }
    // Comes last, when the clips of all states and blend children are set; a clip that fails to
    // load returns before this.
    controller.NoteEvents();
    return StatusOk();
}

void AnimationSystem::Add(Animator& animator) {
    // A second Add is ignored, otherwise the animator would advance twice per frame.
    if (std::find(m_animators.begin(), m_animators.end(), &animator) == m_animators.end())
        m_animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    auto it = std::find(m_animators.begin(), m_animators.end(), &animator);
    if (it == m_animators.end()) return;
    // Erasing here would shift the later animators down under the running loop: with slot 1 erased
    // at i = 1, the animator from slot 2 would miss this frame.
    if (m_advancing) {
        *it = nullptr;
        m_removedWhileAdvancing = true;
    } else {
        m_animators.erase(it);
    }
}

}  // namespace skirmish::platform

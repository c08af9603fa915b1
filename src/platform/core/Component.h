#pragma once
// Behaviour attached to a scene object. The engine calls the hooks below; a hook that
// throws is logged and the frame goes on.
#include "platform/core/Handle.h"
#include "platform/core/Sequence.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace skirmish::platform {

class FieldReader;
class Runtime;
class Scene;
class SceneObject;
class Transform;

// Which per-frame hooks a component type overrides, decided once per type at compile time,
// so components that do no per-frame work cost nothing per frame.
enum HookBits : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
};

struct ComponentTypeInfo {
    std::string name;
    std::uint32_t engineHooks = 0;
    // Free for layers above the engine (the update scheduler keeps its pass bits here).
    std::uint32_t extraHooks = 0;
};

class Component : public Lifetime {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Object() const { return *m_object; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Runtime& GetRuntime() const;
    const ComponentTypeInfo& TypeInfo() const { return *m_typeInfo; }
    const std::string& TypeName() const { return m_typeInfo->name; }

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the hooks are live.
    bool IsActiveAndEnabled() const { return m_live; }
    bool HasStarted() const { return m_started; }
    bool IsBeingDestroyed() const { return m_destroyRequested; }

    // Engine hooks, named as the engine calls them.
    virtual void Awake() {}      // creation, once, when the object is first active
    virtual void OnEnable() {}   // each time it becomes live
    virtual void Start() {}      // once, before the first frame it is live
    virtual void OnDisable() {}  // each time it stops being live
    virtual void OnDestroy() {}  // once, when destroyed after having been created
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // Field values of the content files.
    virtual void ReadFields(FieldReader& fields);

    // Timed sequences: all end when this component is disabled or destroyed.
    SequenceHandle After(float seconds, std::function<void()> action);
    SequenceHandle Every(float period, float firstAfter, std::function<void()> action);
    SequenceHandle NextFrame(std::function<void()> action);
    SequenceHandle WaitUntil(std::function<bool()> condition, std::function<void()> action);
    SequenceHandle StartSequence(Sequence sequence);
    void StopAllSequences();

    // Fills `info` for type T; types above the engine hide this with their own and call it.
    template <typename T>
    static void DescribeType(ComponentTypeInfo& info) {
        if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) info.engineHooks |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
            info.engineHooks |= kHookFixedUpdate;
        if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
            info.engineHooks |= kHookLateUpdate;
    }

private:
    friend class SceneObject;
    friend class Scene;

    bool CanRunSequences() const;

    SceneObject* m_object = nullptr;
    const ComponentTypeInfo* m_typeInfo = nullptr;
    bool m_enabled = true;
    bool m_awake = false;
    bool m_live = false;
    bool m_started = false;
    bool m_destroyRequested = false;
};

std::string DemangledTypeName(const char* mangled);

// One description per component type, built on first use.
template <typename T>
const ComponentTypeInfo& TypeInfoOf() {
    static const ComponentTypeInfo info = [] {
        ComponentTypeInfo result;
        result.name = DemangledTypeName(typeid(T).name());
        T::template DescribeType<T>(result);
        return result;
    }();
    return info;
}

}  // namespace skirmish::platform

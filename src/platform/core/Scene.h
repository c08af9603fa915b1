#pragma once
// The objects of the running scene, their per-frame passes and their deferred destruction.
#include "platform/core/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class Runtime;

class Scene {
public:
    explicit Scene(Runtime& runtime);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& GetRuntime() const { return m_runtime; }
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Destruction happens at the end of the frame; until then the object still answers.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);

    // Active objects only; a name with "/" is a path from a root object.
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindIncludingInactive(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    std::vector<SceneObject*> Roots() const;
    std::size_t ObjectCount() const { return m_objects.size(); }

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (SceneObject* root : m_roots) {
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* root : m_roots) {
            for (T* c : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
        }
        return out;
    }

    // While a build scope lives, new components are not woken; they wake together when the
    // outermost scope ends, so each can find its siblings in its creation hook.
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& m_scene;
    };

    // Driven by the runtime, in its tick order.
    void RunPendingStarts();
    void RunUpdate();
    void RunFixedUpdate();
    void RunLateUpdate();
    void FlushDestroyed();
    // Shutdown: everything goes at once.
    void DestroyAll();

private:
    friend class SceneObject;
    friend class Component;

    struct PassList {
        std::vector<Component*> items;
        std::size_t holes = 0;
        void Add(Component* c) { items.push_back(c); }
        void Remove(Component* c);
        void Compact();
    };

    void WakeComponent(Component& component);
    void SetLive(Component& component, bool live);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void DisableTree(SceneObject& object);
    void DestroyHooksTree(SceneObject& object);
    void RemoveObjectTree(SceneObject& object);
    void RunPass(PassList& pass, void (Component::*hook)(), const char* hookName);
    void OnRootChanged(SceneObject& object, bool isRoot);

    Runtime& m_runtime;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_objects;
    std::vector<SceneObject*> m_roots;
    PassList m_update;
    PassList m_fixedUpdate;
    PassList m_lateUpdate;
    std::vector<Handle<Component>> m_pendingStart;
    std::vector<Handle<Component>> m_pendingWake;
    std::vector<Handle<SceneObject>> m_destroyQueue;
    std::vector<Handle<Component>> m_componentDestroyQueue;
    int m_buildDepth = 0;
    int m_passDepth = 0;
};

// Calls one hook and keeps a failure inside it.
void InvokeHook(Component& component, void (Component::*hook)(), const char* hookName);

}  // namespace skirmish::platform

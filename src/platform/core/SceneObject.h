/*
 * Owns the components of one scene object and finds them by type on the object, below it or above
 * it. A lookup tests components with dynamic_cast, so asking for a base class also finds derived
 * components, and it passes over those already marked for destruction. The templates build on each
 * other: child and parent searches call GetComponent or GetComponents on each object they reach.
 * Adding goes through Attach, which takes ownership and may wake the component before returning.
 */
#pragma once
// A named thing in the scene: a transform, a tag, a layer, an active flag and components.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace skirmish::platform {

class Scene;
class Runtime;

class SceneObject : public Lifetime {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    Scene& GetScene() const { return m_scene; }
    Runtime& GetRuntime() const;
    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    std::uint64_t InstanceId() const { return m_instanceId; }

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    // Survives the next scene loads (the network session, loaded data).
    bool KeepAcrossLoads() const { return m_keepAcrossLoads; }
    void SetKeepAcrossLoads(bool keep) { m_keepAcrossLoads = keep; }
    bool IsBeingDestroyed() const { return m_destroyRequested; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        // On an active object outside a build scope, the component is woken inside Attach, so
        // values a caller sets through the returned reference arrive after that. The reference
        // stays good as m_components grows, since each component has its own heap allocation.
        Attach(std::move(component), TypeInfoOf<T>());
        return ref;
    }
    // Adds a component built elsewhere (the content loader); `info` describes its type.
    Component& AddComponent(std::unique_ptr<Component> component, const ComponentTypeInfo& info) {
        Component& ref = *component;
        Attach(std::move(component), info);
        return ref;
    }

    template <typename T>
    T* GetComponent() const {
        // With several matches the first in m_components is returned, and Attach adds new ones at
        // the end.
        for (const auto& c : m_components) {
            if (c->m_destroyRequested) continue;
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components) {
            if (c->m_destroyRequested) continue;
            if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
        }
        return out;
    }
    // This object first, then its descendants depth first; inactive ones only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Each level of the recursion makes this check itself, so an inactive child ends the
        // search of its own branch while its siblings are still searched.
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : m_transform.Children()) {
            if (T* found = child->Object().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        // Starts at this object, not its parent, and ignores the active flags.
        for (const Transform* t = &m_transform; t; t = t->Parent()) {
            if (T* found = t->Object().GetComponent<T>()) return found;
        }
        return nullptr;
    }
    // Includes components marked for destruction, unlike the lookups above.
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        // Appending to one shared list keeps parents ahead of their children, the order
        // GetComponentInChildren searches in.
        for (T* c : GetComponents<T>()) out.push_back(c);
        for (Transform* child : m_transform.Children())
            child->Object().CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component, const ComponentTypeInfo& info);
    void OnParentChanged();
    // Brings components up or down after a change that may have flipped ActiveInHierarchy.
    void OnHierarchyActiveMaybeChanged(bool wasActive);
    void ApplyActiveInHierarchy(bool active);
    int RootIndex() const;

    Scene& m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_keepAcrossLoads = false;
    bool m_destroyRequested = false;
    // The constructor replaces this with a counter value that starts at 1.
    std::uint64_t m_instanceId = 0;
    // Declared before m_components, and members are destroyed in reverse order, so the transform
    // still exists while the components' destructors run.
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace skirmish::platform

/*
 * Brings an object's components up or down as its effective activity changes. SetActive compares
 * the state of the whole parent chain before and after the flag is set, and a real flip walks down
 * through components and active children. Attach wakes a new component at once on an active
 * object, or queues it with the scene while a build scope is open.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <atomic>

namespace skirmish::platform {
namespace {
std::uint64_t NextInstanceId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name)
    : m_scene(scene), m_name(std::move(name)), m_instanceId(NextInstanceId()), m_transform(*this) {}

SceneObject::~SceneObject() {
    // Handles to this object and its components end here, before the members go.
    ExpireHandles();
}

Runtime& SceneObject::GetRuntime() const {
    return m_scene.GetRuntime();
}

bool SceneObject::ActiveInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->Parent()) {
        if (!t->Object().m_activeSelf) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    const bool wasActive = ActiveInHierarchy();
    m_activeSelf = active;
    // With an inactive parent, SetActive(false) changes the flag, but the old and the new
    // effective state are both false, so no component is touched.
    OnHierarchyActiveMaybeChanged(wasActive);
}

void SceneObject::SetLayerRecursively(int layer) {
    m_layer = layer;
    for (Transform* child : m_transform.Children()) child->Object().SetLayerRecursively(layer);
}

void SceneObject::Attach(std::unique_ptr<Component> component, const ComponentTypeInfo& info) {
    Component& ref = *component;
    // The back pointer and type are set before the component can be woken, because waking may run
    // its hooks. On an inactive object it stays unwoken until ApplyActiveInHierarchy finds m_awake
    // still false.
    ref.m_object = this;
    ref.m_typeInfo = &info;
    m_components.push_back(std::move(component));
    if (m_scene.m_buildDepth > 0) {
        m_scene.m_pendingWake.emplace_back(&ref);
    } else if (ActiveInHierarchy()) {
        m_scene.WakeComponent(ref);
    }
}

void SceneObject::OnParentChanged() {
    m_scene.OnRootChanged(*this, m_transform.Parent() == nullptr);
}

void SceneObject::OnHierarchyActiveMaybeChanged(bool wasActive) {
    const bool now = ActiveInHierarchy();
    if (now != wasActive) ApplyActiveInHierarchy(now);
}

void SceneObject::ApplyActiveInHierarchy(bool active) {
    // Hooks may add or remove components and children: walk copies, and check each again.
    std::vector<Handle<Component>> components;
    components.reserve(m_components.size());
    for (const auto& c : m_components) components.emplace_back(c.get());
    for (auto& handle : components) {
        Component* c = handle.Get();
        if (!c || c->m_destroyRequested) continue;
        if (active) {
            if (!c->m_awake) {
                if (m_scene.m_buildDepth == 0) m_scene.WakeComponent(*c);
            } else if (c->m_enabled) {
                // Asked again rather than assumed, since a hook of an earlier component may have
                // switched this object off.
                m_scene.SetLive(*c, ActiveInHierarchy());
            }
        } else {
            m_scene.SetLive(*c, false);
        }
    }
    std::vector<Handle<SceneObject>> children;
    for (Transform* child : m_transform.Children()) children.emplace_back(&child->Object());
    for (auto& handle : children) {
        SceneObject* child = handle.Get();
        // A child with its own flag off was inactive before and stays so, and its whole subtree
        // with it.
        if (child && child->m_activeSelf) child->ApplyActiveInHierarchy(active && ActiveInHierarchy());
    }
}

int SceneObject::RootIndex() const {
    const auto& roots = m_scene.m_roots;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (roots[i] == this) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace skirmish::platform

/*
 * Owns the scene's objects and takes their components through waking, starting, per-frame passes
 * and destruction. A component first gets Awake, then SetLive puts it in the pass lists and queues
 * its Start, and the passes skip it until Start has run. Destroy only queues; FlushDestroyed later
 * disables the tree, runs the OnDestroy hooks and frees the memory, in that order. Hooks may
 * create, disable or destroy things at nearly any point, so the code sets its flags before calling
 * them, walks copies made of handles and leaves holes in lists that a pass is reading.
 */
#include "platform/core/Scene.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <unordered_set>

namespace skirmish::platform {

// An exception from a hook ends here as a log line, so one failing component doesn't stop the rest
// of a pass or a teardown.
void InvokeHook(Component& component, void (Component::*hook)(), const char* hookName) {
    try {
        (component.*hook)();
    } catch (const std::exception& e) {
        LogError("{} of {} on \"{}\" failed: {}", hookName, component.TypeName(), component.Object().Name(),
                 e.what());
    } catch (...) {
        LogError("{} of {} on \"{}\" failed", hookName, component.TypeName(), component.Object().Name());
    }
}

// Leaves a null instead of erasing, because RunPass may be walking the list by index and a shift
// would make it skip a component. Compact closes the holes once no pass runs.
void Scene::PassList::Remove(Component* c) {
    for (auto& item : items) {
        if (item == c) {
            item = nullptr;
            ++holes;
        }
    }
}

void Scene::PassList::Compact() {
    if (holes == 0) return;
    std::erase(items, nullptr);
    holes = 0;
}

Scene::Scene(Runtime& runtime) : m_runtime(runtime) {}

Scene::~Scene() {
    DestroyAll();
}

void Scene::DestroyAll() {
    // Everything goes, kept objects too, with its hooks.
    std::vector<Handle<SceneObject>> roots(m_roots.begin(), m_roots.end());
    // Handles are tested again because a hook of one root may already have destroyed another.
    for (auto& root : roots) {
        if (root) DestroyNow(*root);
    }
    // Roots that a hook added after the copy was made are freed here without going through
    // DestroyNow.
    m_objects.clear();
}

Scene::BuildScope::BuildScope(Scene& scene) : m_scene(scene) {
    ++m_scene.m_buildDepth;
}

Scene::BuildScope::~BuildScope() {
    // Only the outermost scope wakes components, so with two nested scopes the inner end takes the
    // depth from 2 to 1 and returns.
    if (--m_scene.m_buildDepth > 0) return;
    // The list is moved out first, so an Awake hook that opens its own build scope fills and wakes
    // a fresh list.
    auto pending = std::move(m_scene.m_pendingWake);
    m_scene.m_pendingWake.clear();
    for (auto& handle : pending) {
        Component* c = handle.Get();
        if (c && !c->m_destroyRequested && c->Object().ActiveInHierarchy()) m_scene.WakeComponent(*c);
    }
}

// The scene owns the object through m_objects. It is allocated separately, so the returned
// reference stays valid as the vector grows, until the object is destroyed.
SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    m_objects.push_back(std::move(object));
    m_roots.push_back(&ref);
    if (parent) ref.GetTransform().SetParent(parent, false);
    return ref;
}

// Repeated calls with the same state change nothing, so an object is not listed twice.
void Scene::OnRootChanged(SceneObject& object, bool isRoot) {
    auto it = std::find(m_roots.begin(), m_roots.end(), &object);
    if (isRoot && it == m_roots.end()) m_roots.push_back(&object);
    if (!isRoot && it != m_roots.end()) m_roots.erase(it);
}

void Scene::WakeComponent(Component& component) {
    if (component.m_awake) return;
    // Set before the hook, so a nested call from Awake returns at once.
    component.m_awake = true;
    InvokeHook(component, &Component::Awake, "Awake");
    // Awake may have disabled the component or asked for its destruction, so the state is read
    // after it.
    if (component.m_enabled && !component.m_destroyRequested && component.Object().ActiveInHierarchy()) {
        SetLive(component, true);
    }
}

// The one place where a component enters or leaves the live state. Calls that don't change the
// state return early, which keeps OnEnable and OnDisable paired.
void Scene::SetLive(Component& component, bool live) {
    if (component.m_live == live) return;
    component.m_live = live;
    const std::uint32_t hooks = component.TypeInfo().engineHooks;
    if (live) {
        if (hooks & kHookUpdate) m_update.Add(&component);
        if (hooks & kHookFixedUpdate) m_fixedUpdate.Add(&component);
        if (hooks & kHookLateUpdate) m_lateUpdate.Add(&component);
        // A component switched off and on before its first Start is queued twice; m_started makes
        // RunPendingStarts skip the second entry.
        if (!component.m_started) m_pendingStart.emplace_back(&component);
        InvokeHook(component, &Component::OnEnable, "OnEnable");
    } else {
        if (hooks & kHookUpdate) m_update.Remove(&component);
        if (hooks & kHookFixedUpdate) m_fixedUpdate.Remove(&component);
        if (hooks & kHookLateUpdate) m_lateUpdate.Remove(&component);
        // The depth covers all three lists, so none is compacted while a pass over any of them
        // runs.
        if (m_passDepth == 0) {
            m_update.Compact();
            m_fixedUpdate.Compact();
            m_lateUpdate.Compact();
        }
        // Timed sequences owned by the component stop before OnDisable runs.
        m_runtime.Sequences().CancelOwner(component);
        InvokeHook(component, &Component::OnDisable, "OnDisable");
    }
}

// The object stays in the scene until FlushDestroyed; the flag keeps a second request from
// queueing it again.
void Scene::Destroy(SceneObject& object) {
    if (object.m_destroyRequested) return;
    object.m_destroyRequested = true;
    m_destroyQueue.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.m_destroyRequested) return;
    component.m_destroyRequested = true;
    m_componentDestroyQueue.emplace_back(&component);
}

// Frees the object before returning, so the caller's reference is dead afterwards. An entry
// already in the destroy queue does no harm, since its handle then gives null.
void Scene::DestroyImmediate(SceneObject& object) {
    object.m_destroyRequested = true;
    DestroyNow(object);
}

// Disables the object's own components before those of its children. The children are copied to
// handles because OnDisable may reparent or destroy them.
void Scene::DisableTree(SceneObject& object) {
    for (const auto& c : object.m_components) SetLive(*c, false);
    std::vector<Handle<SceneObject>> children;
    for (Transform* child : object.GetTransform().Children()) children.emplace_back(&child->Object());
    for (auto& child : children) {
        if (child) DisableTree(*child);
    }
}

void Scene::DestroyHooksTree(SceneObject& object) {
    std::vector<Handle<Component>> components;
    for (const auto& c : object.m_components) components.emplace_back(c.get());
    for (auto& handle : components) {
        // A component that was never woken gets no OnDestroy.
        if (Component* c = handle.Get(); c && c->m_awake) {
            c->m_awake = false;  // OnDestroy runs once
            c->m_destroyRequested = true;
            InvokeHook(*c, &Component::OnDestroy, "OnDestroy");
        }
    }
    std::vector<Handle<SceneObject>> children;
    for (Transform* child : object.GetTransform().Children()) children.emplace_back(&child->Object());
    for (auto& child : children) {
        if (child) {
            child->m_destroyRequested = true;
            DestroyHooksTree(*child);
        }
    }
}

void Scene::RemoveObjectTree(SceneObject& object) {
    // The tree is gathered after the hooks have run, so children they attached are removed as
    // well.
    std::unordered_set<const SceneObject*> doomed;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* current = stack.back();
        stack.pop_back();
        doomed.insert(current);
        for (Transform* child : current->GetTransform().Children()) stack.push_back(&child->Object());
    }
    object.GetTransform().DetachFromParent();
    std::erase_if(m_roots, [&](SceneObject* o) { return doomed.contains(o); });
    for (const SceneObject* o : doomed) {
        for (const auto& c : o->m_components) {
            // Clears whatever a hook put back after DisableTree, since a pointer left here would
            // outlive its component.
            m_update.Remove(c.get());
            m_fixedUpdate.Remove(c.get());
            m_lateUpdate.Remove(c.get());
        }
    }
    // Children are freed before their parents are, so no child points at a freed parent.
    std::vector<std::unique_ptr<SceneObject>> freed;
    std::erase_if(m_objects, [&](std::unique_ptr<SceneObject>& o) {
        if (!doomed.contains(o.get())) return false;
        freed.push_back(std::move(o));
        return true;
    });
    if (m_passDepth == 0) {
        m_update.Compact();
        m_fixedUpdate.Compact();
        m_lateUpdate.Compact();
    }
    // The destructors run only now, when the object list, the roots and the pass lists no longer
    // hold these objects.
    freed.clear();
}

// Each step covers the whole tree before the next begins, so every OnDisable comes before the
// first OnDestroy, and memory goes last. The handle is tested between steps because a hook may
// have destroyed the object itself.
void Scene::DestroyNow(SceneObject& object) {
    Handle<SceneObject> handle(&object);
    DisableTree(object);
    if (handle) DestroyHooksTree(*handle);
    if (handle) RemoveObjectTree(*handle);
}

void Scene::DestroyComponentNow(Component& component) {
    Handle<Component> handle(&component);
    SetLive(component, false);
    if (handle && component.m_awake) {
        component.m_awake = false;
        InvokeHook(component, &Component::OnDestroy, "OnDestroy");
    }
    // OnDestroy may have destroyed the whole object, and the component with it.
    if (!handle) return;
    auto& list = component.Object().m_components;
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
}

void Scene::FlushDestroyed() {
    // A destruction hook may destroy more; keep going until both queues are empty.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Moving the queue out lets hooks add to an empty one while this batch is walked; their
        // requests are handled in the next round.
        auto components = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        for (auto& handle : components) {
            if (Component* c = handle.Get()) DestroyComponentNow(*c);
        }
        auto objects = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& handle : objects) {
            // If a parent and its child are both queued, freeing the parent first leaves the
            // child's handle null, and it is skipped.
            if (SceneObject* o = handle.Get()) DestroyNow(*o);
        }
    }
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
    SceneObject* found = FindIncludingInactive(nameOrPath);
    if (found && found->ActiveInHierarchy()) return found;
    // For a plain name the first match may be inactive while a later object of that name is
    // active, so the scan below goes on. A path gets no second try.
    if (nameOrPath.find('/') != std::string_view::npos) return nullptr;
    for (const auto& o : m_objects) {
        if (o->Name() == nameOrPath && o->ActiveInHierarchy() && !o->IsBeingDestroyed()) return o.get();
    }
    return nullptr;
}

SceneObject* Scene::FindIncludingInactive(std::string_view nameOrPath) const {
    if (const auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        // Several roots can share a name, so the search goes on until one holds the rest of the
        // path: for "A/B/C", each root "A" is asked for "B/C".
        for (SceneObject* root : m_roots) {
            if (root->Name() != rootName) continue;
            if (Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1))) return &t->Object();
        }
        return nullptr;
    }
    for (const auto& o : m_objects) {
        if (o->Name() == nameOrPath && !o->IsBeingDestroyed()) return o.get();
    }
    return nullptr;
}

// Returns the first match in creation order, which m_objects keeps when objects are removed.
SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : m_objects) {
        if (o->CompareTag(tag) && o->ActiveInHierarchy() && !o->IsBeingDestroyed()) return o.get();
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : m_objects) {
        if (o->CompareTag(tag) && o->ActiveInHierarchy() && !o->IsBeingDestroyed()) out.push_back(o.get());
    }
    return out;
}

std::vector<SceneObject*> Scene::Roots() const {
    return m_roots;
}

void Scene::RunPendingStarts() {
    // A start hook may enable more components; they start in the same call.
    for (int round = 0; round < 64 && !m_pendingStart.empty(); ++round) {
        auto pending = std::move(m_pendingStart);
        m_pendingStart.clear();
        for (auto& handle : pending) {
            Component* c = handle.Get();
            // A component disabled before its turn is dropped here, and SetLive queues it again
            // when it is next enabled.
            if (!c || c->m_started || !c->m_live) continue;
            c->m_started = true;
            InvokeHook(*c, &Component::Start, "Start");
        }
    }
}

void Scene::RunPass(PassList& pass, void (Component::*hook)(), const char* hookName) {
    ++m_passDepth;
    // Read the size each time: components enabled during the pass join it.
    for (std::size_t i = 0; i < pass.items.size(); ++i) {
        Component* c = pass.items[i];
        // A component first enabled during this pass is in the list but not started, so it waits
        // for the next RunPendingStarts; a restarted one can run at once.
        if (!c || !c->m_live || !c->m_started) continue;
        InvokeHook(*c, hook, hookName);
    }
    // A pass started from inside a hook leaves the holes alone, because the outer pass still holds
    // an index into its list.
    if (--m_passDepth == 0) {
        m_update.Compact();
        m_fixedUpdate.Compact();
        m_lateUpdate.Compact();
    }
}

void Scene::RunUpdate() {
    RunPass(m_update, &Component::Update, "Update");
}
void Scene::RunFixedUpdate() {
    RunPass(m_fixedUpdate, &Component::FixedUpdate, "FixedUpdate");
}
void Scene::RunLateUpdate() {
    RunPass(m_lateUpdate, &Component::LateUpdate, "LateUpdate");
}

}  // namespace skirmish::platform

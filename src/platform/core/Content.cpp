/*
 * Builds scene objects from JSON scenes and templates. LoadJson reads and caches documents,
 * BuildNode turns nodes into objects recursively, and Finish resolves references once all objects
 * exist, or destroys the new roots if anything failed. A BuildContext carries the first error, the
 * pending field readers and the template nesting through one build. Scene loads build the new
 * scene beside the old one and remove the old roots only after success; asynchronous loads spread
 * the same work over two calls of AdvanceAsyncLoads.
 */
#include "platform/core/Content.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Runtime.h"
#include "platform/core/TemplateOverrides.h"

#include <fstream>
#include <set>
#include <unordered_set>

namespace skirmish::platform {
namespace {

// Limits templates nested in templates, not child levels: BuildNode raises depth only when it
// enters a template body.
constexpr int kMaxTemplateDepth = 16;
// ApplyObjectKeys rejects any key outside this set, so a misspelt key fails the build instead of
// being ignored.
const std::set<std::string, std::less<>> kNodeKeys = {"name",     "tag",      "layer",           "active",
                                                      "position", "rotation", "scale",           "components",
                                                      "children", "template", "keepAcrossLoads", "overrides"};
const std::set<std::string, std::less<>> kComponentKeys = {"type", "enabled", "fields"};

// Paths are relative to the template root; "/..." and scene builds look in the whole scene.
// While a new scene builds beside the old one, the old scene's roots are out of sight.
class PathResolver final : public ReferenceResolver {
public:
    // The hidden set is borrowed, not copied, so it must outlive the resolver. A null root makes
    // every path search the scene.
    PathResolver(Scene& scene, SceneObject* root, const std::unordered_set<const SceneObject*>* hidden)
        : m_scene(scene), m_root(root), m_hidden(hidden) {}
    SceneObject* Resolve(std::string_view path) const override {
        // An empty path or "." means the root itself, which is null for fields written directly in
        // a scene file.
        if (path.empty() || path == ".") return m_root;
        // With a root, "Door/Handle" is looked up below it, while "/Door/Handle" loses its slash
        // and is searched for in the whole scene.
        if (path.front() == '/' || !m_root) return FindInScene(path.front() == '/' ? path.substr(1) : path);
        Transform* found = m_root->GetTransform().Find(path);
        return found ? &found->Object() : nullptr;
    }

private:
    SceneObject* FindInScene(std::string_view nameOrPath) const {
        // With nothing hidden the scene's own search serves; otherwise the visible roots are
        // walked here.
        if (!m_hidden || m_hidden->empty()) return m_scene.FindIncludingInactive(nameOrPath);
        const auto slash = nameOrPath.find('/');
        for (SceneObject* root : m_scene.Roots()) {
            if (m_hidden->contains(root)) continue;
            // A plain name matches at any depth under a visible root. A path such as "Door/Handle"
            // needs a root named "Door" and then searches for "Handle" beneath it.
            if (slash == std::string_view::npos) {
                if (SceneObject* found = FindByName(*root, nameOrPath)) return found;
            } else if (root->Name() == nameOrPath.substr(0, slash)) {
                if (Transform* t = root->GetTransform().Find(nameOrPath.substr(slash + 1)))
                    return &t->Object();
            }
        }
        return nullptr;
    }
    // Depth first, testing a parent before its children, so the first match in that order wins
    // when names repeat. An object being destroyed is not returned.
    static SceneObject* FindByName(SceneObject& object, std::string_view name) {
        if (object.Name() == name && !object.IsBeingDestroyed()) return &object;
        for (Transform* child : object.GetTransform().Children()) {
            if (SceneObject* found = FindByName(child->Object(), name)) return found;
        }
        return nullptr;
    }

    Scene& m_scene;
    SceneObject* m_root;
    const std::unordered_set<const SceneObject*>* m_hidden;
};

}  // namespace

const std::optional<AssetError>& AsyncSceneLoad::Error() const {
    // The function returns a reference, so a handle without state needs an empty value that
    // outlives the call.
    static const std::optional<AssetError> none;
    return m_state ? m_state->error : none;
}

// State of a single build, shared by the recursive BuildNode calls and then consumed by Finish.
struct ContentLoader::BuildContext {
    std::string file;
    std::optional<AssetError> error;
    struct PendingFields {
        std::unique_ptr<FieldReader> reader;
        Component* component;
        SceneObject* root;
    };
    std::vector<PendingFields> fields;
    // Has one entry per template being built, above a null entry for the outermost level. A size
    // of 1 therefore means that the current node is outside any template body.
    std::vector<SceneObject*> templateRoots{nullptr};
    std::vector<std::string> templateStack;
    // Scene files resolve their references from the scene's roots, not from one object.
    bool sceneBuild = false;
    // The outgoing scene's roots, which a new scene's references must not reach.
    std::unordered_set<const SceneObject*> outgoing;

    void Fail(std::string jsonPath, std::string message) {
        // Keeps the first error, since later ones are often consequences of it. The file is copied
        // now because BuildNode changes context.file as it enters and leaves templates.
        if (!error) error = AssetError{file, std::move(jsonPath), std::move(message)};
    }
};

ContentLoader::ContentLoader(Runtime& runtime) : m_runtime(runtime) {}

std::filesystem::path ContentLoader::AssetPath(const std::filesystem::path& relativePath) const {
    return m_runtime.AssetsDir() / relativePath;
}

// The result points into the cache and is not the caller's to change. A cached document is not
// read from disk again, whereas a failed load stores nothing, so a later call tries the file anew.
Expected<const nlohmann::json*> ContentLoader::LoadJson(const std::filesystem::path& relativePath) {
    const std::string key = relativePath.generic_string();
    if (auto it = m_cache.find(key); it != m_cache.end()) return &it->second;
    // Names come from content and the network: never let one climb out of the assets folder.
    for (const auto& part : relativePath) {
        // Compares whole path parts, so a name such as "a..b" passes here while "a/../b" does not.
        if (part == "..") return AssetError{key, "", "asset names may not leave the assets folder"};
    }
    // Joining an absolute path to the assets folder would discard the folder, so it has to be
    // refused before AssetPath is called.
    if (relativePath.is_absolute()) return AssetError{key, "", "asset names must be relative"};
    const std::filesystem::path full = AssetPath(relativePath);
    std::ifstream in(full, std::ios::binary);
    if (!in) return AssetError{full.string(), "", "file is missing or unreadable"};
    nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded()) return AssetError{full.string(), "", "not valid JSON"};
    auto [it, inserted] = m_cache.emplace(key, std::move(document));
    return &it->second;
}

// Looks only for the file; one with malformed JSON still answers true and fails later in
// LoadTemplate.
bool ContentLoader::TemplateExists(std::string_view templateName) const {
    return std::filesystem::exists(AssetPath("templates/" + std::string(templateName) + ".json"));
}

TemplateLookup ContentLoader::TemplateBodies() {
    // The lookup captures this loader and must not outlive it. Load errors are reduced to null, so
    // the caller has to report a missing template itself.
    return [this](std::string_view name) -> const nlohmann::json* {
        auto document = LoadTemplate(name);
        return document ? document.Value() : nullptr;
    };
}

Expected<const nlohmann::json*> ContentLoader::LoadTemplate(std::string_view templateName) {
    // Template names are flat: "Enemy" becomes "templates/Enemy.json", and anything with a
    // separator or ".." is refused.
    if (templateName.empty() || templateName.find('/') != std::string_view::npos ||
        templateName.find('\\') != std::string_view::npos ||
        templateName.find("..") != std::string_view::npos) {
        return AssetError{std::string(templateName), "", "not a valid template name"};
    }
    return LoadJson("templates/" + std::string(templateName) + ".json");
}

// Applies everything on a node except its components, children and template. On false the context
// holds the error, and none of the object's properties have been changed by this call.
bool ContentLoader::ApplyObjectKeys(BuildContext& context, SceneObject& object, const nlohmann::json& node,
                                    const std::string& jsonPath) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (!kNodeKeys.contains(it.key())) {
            context.Fail(jsonPath + "/" + it.key(), "unknown key");
            return false;
        }
    }
    FieldReader keys(node, context.file, jsonPath);
    // Each value starts as the object already has it, so keys absent from the node write back the
    // same value. For a template instance this keeps what the template body set and lets the
    // instance change just the keys it names.
    std::string name = object.Name();
    std::string tag = object.Tag();
    std::string layer;
    bool active = object.ActiveSelf();
    bool keep = object.KeepAcrossLoads();
    glm::vec3 position = object.GetTransform().LocalPosition();
    glm::quat rotation = object.GetTransform().LocalRotation();
    glm::vec3 scale = object.GetTransform().LocalScale();
    keys.Read("name", name);
    keys.Read("tag", tag);
    keys.Read("layer", layer);
    keys.Read("active", active);
    keys.Read("keepAcrossLoads", keep);
    keys.Read("position", position);
    keys.Read("rotation", rotation);
    keys.Read("scale", scale);
    // All keys are checked before the first setter runs, so a bad value cannot leave the node half
    // applied.
    if (keys.Failed()) {
        context.error = keys.Errors().front();
        return false;
    }
    if (!layer.empty()) {
        auto index = LayerFromName(layer);
        if (!index) {
            context.Fail(jsonPath + "/layer", "unknown layer \"" + layer + "\"");
            return false;
        }
        object.SetLayer(*index);
    }
    object.SetName(std::move(name));
    object.SetTag(std::move(tag));
    object.SetKeepAcrossLoads(keep);
    object.GetTransform().SetLocalPosition(position);
    object.GetTransform().SetLocalRotation(rotation);
    object.GetTransform().SetLocalScale(scale);
    if (!active) object.SetActive(false);
    return true;
}

// Adds the components in list order and reads their fields, but leaves references to other objects
// for Finish. It reports failure through context.error alone, so callers must test that
// afterwards.
void ContentLoader::BuildComponents(BuildContext& context, SceneObject& object, const nlohmann::json& list,
                                    const std::string& jsonPath) {
    if (!list.is_array()) return context.Fail(jsonPath, "expected an array of components");
    for (std::size_t i = 0; i < list.size() && !context.error; ++i) {
        const auto& entry = list[i];
        const std::string path = jsonPath + "/" + std::to_string(i);
        if (!entry.is_object()) return context.Fail(path, "expected a component object");
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!kComponentKeys.contains(it.key())) return context.Fail(path + "/" + it.key(), "unknown key");
        }
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string())
            return context.Fail(path + "/type", "expected a type name");
        const auto* registered = m_runtime.Components().Find(type->get<std::string>());
        if (!registered) {
            return context.Fail(path + "/type",
                                "unknown component type \"" + type->get<std::string>() + "\"");
        }
        Component& component = object.AddComponent(registered->create(), *registered->info);
        if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
            if (!enabled->is_boolean()) return context.Fail(path + "/enabled", "expected a boolean");
            // The component has not been woken yet, so this stores the flag without running
            // OnEnable or OnDisable.
            component.SetEnabled(enabled->get<bool>());
        }
        // A component without fields still gets a reader over an empty object, so it passes
        // through the same checks as the others.
        static const nlohmann::json kNoFields = nlohmann::json::object();
        auto fields = entry.find("fields");
        auto reader = std::make_unique<FieldReader>(fields == entry.end() ? kNoFields : *fields, context.file,
                                                    path + "/fields");
        // An exception from a component's ReadFields becomes an ordinary content error at its
        // fields path, so the build can still be cleaned up by Finish.
        try {
            component.ReadFields(*reader);
        } catch (const std::exception& e) {
            reader->Fail("", std::string("could not be read: ") + e.what());
        }
        // Has to follow ReadFields, because the names a component asks for are what makes a field
        // known.
        reader->CheckUnknownFields();
        if (reader->Failed()) {
            context.error = reader->Errors().front();
            return;
        }
        // The reader is kept because a reference may name an object that is built later, such as
        // the next sibling. The current template root is stored with it, as that stack will have
        // changed by the time Finish runs.
        context.fields.push_back({std::move(reader), &component, context.templateRoots.back()});
    }
}

// Returns null when no object was created. After a later failure it still returns the object with
// context.error set, so the caller can pass it to Finish for destruction; a non-null result alone
// does not mean success.
SceneObject* ContentLoader::BuildNode(BuildContext& context, const nlohmann::json& node,
                                      const std::string& jsonPath, Transform* parent, int depth) {
    if (!node.is_object()) {
        context.Fail(jsonPath, "expected an object description");
        return nullptr;
    }
    SceneObject* object = nullptr;
    if (auto templateName = node.find("template"); templateName != node.end()) {
        if (!templateName->is_string()) {
            context.Fail(jsonPath + "/template", "expected a template name");
            return nullptr;
        }
        const std::string name = templateName->get<std::string>();
        // The stack catches cycles by name, such as A including B including A. The depth test
        // bounds chains of distinct templates: starting at depth 0, the sixteenth nested template
        // is entered at depth 15 and the seventeenth is refused at 16.
        if (depth >= kMaxTemplateDepth ||
            std::find(context.templateStack.begin(), context.templateStack.end(), name) !=
                context.templateStack.end()) {
            context.Fail(jsonPath + "/template", "template \"" + name + "\" includes itself");
            return nullptr;
        }
        auto document = LoadTemplate(name);
        if (!document) {
            context.error = document.Error();
            return nullptr;
        }
        const nlohmann::json* body = document.Value();
        nlohmann::json patched;
        if (auto overrides = node.find("overrides"); overrides != node.end()) {
            // Overrides are applied to a copy, because the body belongs to the cache and the next
            // instance must start from the unchanged template.
            patched = *body;
            Status applied = ApplyTemplateOverrides(patched, *overrides, context.file,
                                                    jsonPath + "/overrides", TemplateBodies());
            if (!applied) {
                context.error = applied.Error();
                return nullptr;
            }
            body = &patched;
        }
        const std::string outerFile = context.file;
        // Errors inside the body should name the template's file, with paths starting at its top,
        // hence the empty jsonPath below. The outer file name is restored afterwards for the rest
        // of this node.
        context.file = AssetPath("templates/" + name + ".json").string();
        context.templateStack.push_back(name);
        // Null marks a template whose root is not built yet; the recursive call fills it in. If
        // the body is itself a template instance, the inner entry is filled and popped first, then
        // the outer one receives the same object.
        context.templateRoots.push_back(nullptr);
        object = BuildNode(context, *body, "", parent, depth + 1);
        context.templateRoots.pop_back();
        context.templateStack.pop_back();
        context.file = outerFile;
        if (!object) return nullptr;
    } else if (node.contains("overrides")) {
        context.Fail(jsonPath + "/overrides", "only a template instance has overrides");
        return nullptr;
    } else {
        // "Object" is the name that remains when the node gives none.
        object = &m_runtime.GetScene().CreateObject("Object", parent);
    }
    // The first object built for a template is the root its references start from.
    const bool sceneLevel = context.sceneBuild && context.templateRoots.size() == 1;
    if (!context.templateRoots.back() && !sceneLevel) context.templateRoots.back() = object;
    // For a template instance this is the second pass over the same object: the body's keys were
    // applied in the recursive call, and the instance's keys now go on top. Components and
    // children listed here are likewise added to those of the template.
    if (!ApplyObjectKeys(context, *object, node, jsonPath)) return object;
    if (auto components = node.find("components"); components != node.end()) {
        BuildComponents(context, *object, *components, jsonPath + "/components");
        if (context.error) return object;
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            context.Fail(jsonPath + "/children", "expected an array of objects");
            return object;
        }
        for (std::size_t i = 0; i < children->size() && !context.error; ++i) {
            // Depth is passed on unchanged, as children are not template nesting. The result can
            // be ignored: a created child hangs under this object and goes with it, and an error
            // ends the loop.
            BuildNode(context, (*children)[i], jsonPath + "/children/" + std::to_string(i),
                      &object->GetTransform(), depth);
        }
    }
    return object;
}

// Second phase of a build, run after the last node and while the BuildScope is still open. The
// roots may contain nulls from nodes that failed before creating an object.
Status ContentLoader::Finish(BuildContext& context, std::vector<SceneObject*> roots) {
    if (!context.error) {
        for (auto& pending : context.fields) {
            // The outgoing set is filled only by BuildScene; for template instances it is empty
            // and the whole scene can be searched.
            pending.reader->ResolveReferences(
                PathResolver(m_runtime.GetScene(), pending.root, &context.outgoing));
            if (pending.reader->Failed()) {
                context.error = pending.reader->Errors().front();
                break;
            }
        }
    }
    if (context.error) {
        // Nothing half-built stays behind; the components were never woken.
        for (SceneObject* root : roots) {
            // Destroying a root takes its children along, so the roots are enough to undo the
            // build.
            if (root) m_runtime.GetScene().DestroyImmediate(*root);
        }
        return *context.error;
    }
    return StatusOk();
}

// Builds one object tree from a node given in memory. The source name stands in for a file name in
// error messages.
Expected<Handle<SceneObject>> ContentLoader::InstantiateJson(const nlohmann::json& node,
                                                             std::string_view sourceName, Transform* parent) {
    BuildContext context;
    context.file = std::string(sourceName);
    SceneObject* root = nullptr;
    Status status = StatusOk();
    {
        // The inner block closes the build scope before the result is handed out, and a failed
        // tree has already been destroyed by Finish inside it.
        Scene::BuildScope build(m_runtime.GetScene());
        root = BuildNode(context, node, "", parent, 0);
        status = Finish(context, {root});
    }
    if (!status) return status.Error();
    return Handle<SceneObject>(root);
}

Expected<Handle<SceneObject>> ContentLoader::Instantiate(std::string_view templateName, Transform* parent) {
    // Loading first reports a bad name or file directly. The build then loads the template again
    // by name, which the cache answers.
    auto document = LoadTemplate(templateName);
    if (!document) return document.Error();
    // Wrapping the name in a small node sends it through BuildNode's template branch, which
    // records the name for the cycle check and sets the root for references.
    return InstantiateJson(nlohmann::json{{"template", templateName}},
                           "templates/" + std::string(templateName), parent);
}

Expected<Handle<SceneObject>> ContentLoader::Instantiate(std::string_view templateName,
                                                         const glm::vec3& position, const glm::quat& rotation,
                                                         Transform* parent) {
    auto document = LoadTemplate(templateName);
    if (!document) return document.Error();
    BuildContext context;
    context.file = AssetPath("templates/" + std::string(templateName) + ".json").string();
    SceneObject* root = nullptr;
    Status status = StatusOk();
    {
        Scene::BuildScope build(m_runtime.GetScene());
        root = BuildNode(context, nlohmann::json{{"template", templateName}}, "", parent, 0);
        // The pose is set before the scope closes, so it replaces the template's own root position
        // and rotation while the components are still unwoken.
        if (root && !context.error) root->GetTransform().SetPositionAndRotation(position, rotation);
        status = Finish(context, {root});
    }
    if (!status) return status.Error();
    return Handle<SceneObject>(root);
}

Status ContentLoader::BuildScene(std::string_view sceneName, const nlohmann::json& document) {
    BuildContext context;
    context.file = AssetPath("scenes/" + std::string(sceneName) + ".json").string();
    context.sceneBuild = true;
    if (!document.is_object()) return AssetError{context.file, "", "expected a scene object"};
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array()) {
        return AssetError{context.file, "/objects", "expected an array of objects"};
    }
    Scene& scene = m_runtime.GetScene();
    // Clears pending destructions before the roots are listed, so the outgoing set describes the
    // objects that really remain.
    scene.FlushDestroyed();
    std::vector<Handle<SceneObject>> outgoing;
    for (SceneObject* root : scene.Roots()) {
        // Roots kept across loads are neither hidden nor destroyed, so the new scene may refer to
        // them.
        if (root->KeepAcrossLoads()) continue;
        context.outgoing.insert(root);
        // The raw pointers serve for comparison in PathResolver. The handles serve for the removal
        // below, where destroying one root may already have ended another and the handle then
        // tests false.
        outgoing.emplace_back(root);
    }
    // The new scene is built and checked beside the old one, unwoken; the old one goes only
    // once nothing can fail any more, so a broken scene leaves the world as it was.
    std::vector<SceneObject*> roots;
    Status status = StatusOk();
    {
        Scene::BuildScope build(scene);
        for (std::size_t i = 0; i < objects->size() && !context.error; ++i) {
            // A failed node may add null here, which Finish skips. Names of the form "/objects/2"
            // locate the node in error messages.
            roots.push_back(BuildNode(context, (*objects)[i], "/objects/" + std::to_string(i), nullptr, 0));
        }
        status = Finish(context, roots);
        // Removal happens inside the scope, so the old roots are gone and the scene has its new
        // name before the scope closes.
        if (status) {
            for (auto& root : outgoing) {
                if (root) scene.DestroyImmediate(*root);
            }
            scene.SetName(std::string(sceneName));
        }
    }
    return status;
}

// Logs the failure as well as returning it, so callers need not log it again.
Status ContentLoader::LoadScene(std::string_view sceneName) {
    auto document = LoadJson("scenes/" + std::string(sceneName) + ".json");
    if (!document) {
        LogError("Scene \"{}\" could not be loaded: {}", sceneName, document.Error().ToString());
        return document.Error();
    }
    Status status = BuildScene(sceneName, *document.Value());
    if (!status) LogError("Scene \"{}\" could not be loaded: {}", sceneName, status.Error().ToString());
    return status;
}

// Only queues the request; no file is touched until AdvanceAsyncLoads runs. The state is shared
// with the returned handle, through which a missing scene is reported later.
AsyncSceneLoad ContentLoader::LoadSceneAsync(std::string_view sceneName) {
    auto state = std::make_shared<AsyncSceneLoad::State>();
    state->sceneName = std::string(sceneName);
    m_asyncLoads.push_back(state);
    return AsyncSceneLoad(state);
}

void ContentLoader::AdvanceAsyncLoads() {
    // One step per frame: read the file, then build the scene.
    auto loads = m_asyncLoads;
    // Walks a copy of the list, because building a scene can run hooks that queue another load and
    // would change m_asyncLoads during the loop. Such a newcomer waits for the next call.
    for (auto& state : loads) {
        if (state->step == 0) {
            // This step just fills the cache and checks that the file parses; LoadScene finds the
            // document there on the next call. Progress goes from 0.5 after this step to 1 after
            // the build.
            auto document = LoadJson("scenes/" + state->sceneName + ".json");
            if (!document) {
                state->error = document.Error();
                state->done = true;
                LogError("Scene \"{}\" could not be loaded: {}", state->sceneName,
                         document.Error().ToString());
            } else {
                state->progress = 0.5f;
                state->step = 1;
            }
        } else {
            Status status = LoadScene(state->sceneName);
            // LoadScene has already logged the failure, so it is only copied for the handle.
            // Progress still reaches 1, and success must be judged by the error.
            if (!status) state->error = status.Error();
            state->progress = 1.0f;
            state->done = true;
        }
    }
    // Dropping the entry here does not end the state: a handle still held by a caller shares it
    // and can read the outcome.
    std::erase_if(m_asyncLoads, [](const auto& state) { return state->done; });
}

}  // namespace skirmish::platform

#pragma once
// Object templates (assets/templates/NAME.json) and scenes (assets/scenes/NAME.json):
// instantiation, scene loading at once or over frames, and the parsed-file cache.
#include "platform/core/AssetError.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class Runtime;
class FieldReader;

// Progress of a scene that loads over several frames.
class AsyncSceneLoad {
public:
    struct State {
        std::string sceneName;
        float progress = 0.0f;
        bool done = false;
        std::optional<AssetError> error;
        int step = 0;
    };
    AsyncSceneLoad() = default;
    explicit AsyncSceneLoad(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    float Progress() const { return m_state ? m_state->progress : 0.0f; }
    bool Done() const { return m_state && m_state->done; }
    const std::optional<AssetError>& Error() const;

private:
    std::shared_ptr<State> m_state;
};

class ContentLoader {
public:
    explicit ContentLoader(Runtime& runtime);

    // A JSON file under the assets folder, parsed once and kept.
    Expected<const nlohmann::json*> LoadJson(const std::filesystem::path& relativePath);
    std::filesystem::path AssetPath(const std::filesystem::path& relativePath) const;
    bool TemplateExists(std::string_view templateName) const;

    // Builds a template at its own pose, or at the given world pose, optionally under a parent.
    Expected<Handle<SceneObject>> Instantiate(std::string_view templateName, Transform* parent = nullptr);
    Expected<Handle<SceneObject>> Instantiate(std::string_view templateName, const glm::vec3& position,
                                              const glm::quat& rotation, Transform* parent = nullptr);
    // Builds one object description (the same format as a template file) from memory.
    Expected<Handle<SceneObject>> InstantiateJson(const nlohmann::json& node, std::string_view sourceName,
                                                  Transform* parent = nullptr);

    // Replaces the scene at once: objects not kept across loads go, the scene's objects come.
    Status LoadScene(std::string_view sceneName);
    AsyncSceneLoad LoadSceneAsync(std::string_view sceneName);
    // Called by the runtime at the end of each frame.
    void AdvanceAsyncLoads();

private:
    struct BuildContext;
    Expected<const nlohmann::json*> LoadTemplate(std::string_view templateName);
    std::function<const nlohmann::json*(std::string_view)> TemplateBodies();
    SceneObject* BuildNode(BuildContext& context, const nlohmann::json& node, const std::string& jsonPath,
                           Transform* parent, int depth);
    void BuildComponents(BuildContext& context, SceneObject& object, const nlohmann::json& list,
                         const std::string& jsonPath);
    bool ApplyObjectKeys(BuildContext& context, SceneObject& object, const nlohmann::json& node,
                         const std::string& jsonPath);
    Status Finish(BuildContext& context, std::vector<SceneObject*> roots);
    Status BuildScene(std::string_view sceneName, const nlohmann::json& document);

    Runtime& m_runtime;
    std::map<std::string, nlohmann::json, std::less<>> m_cache;
    std::vector<std::shared_ptr<AsyncSceneLoad::State>> m_asyncLoads;
};

}  // namespace skirmish::platform

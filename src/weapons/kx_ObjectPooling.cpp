#include "weapons/kx_ObjectPooling.h"

#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace skirmish {
namespace {

platform::RuntimeLocal<platform::Handle<kx_ObjectPooling>> g_instance;
// Keeps one scene's pool from growing without bound through a bad content file.
constexpr int kLargestEntry = 256;

}  // namespace

kx_ObjectPooling* kx_ObjectPooling::Instance() {
    auto& kept = g_instance.Get();
    if (!kept) kept = platform::Runtime::Current().GetScene().FindObjectOfType<kx_ObjectPooling>(true);
    return kept.Get();
}

void kx_ObjectPooling::ReadFields(platform::FieldReader& fields) {
    const nlohmann::json* entries = fields.Raw("RegistreOnStart");
    if (!entries) return;
    if (!entries->is_array()) return fields.Fail("RegistreOnStart", "expected a list of entries");
    for (const nlohmann::json& entry : *entries) {
        if (!entry.is_object() || !entry.value("Name", nlohmann::json()).is_string() ||
            !entry.value("Template", nlohmann::json()).is_string() ||
            !entry.value("Lenght", nlohmann::json(1)).is_number_integer()) {
            return fields.Fail("RegistreOnStart", "an entry needs a Name, a Template and a whole Lenght");
        }
        RegistreOnStart.push_back({entry["Name"].get<std::string>(), entry["Template"].get<std::string>(),
                                   entry.value("Lenght", 1)});
    }
}

void kx_ObjectPooling::Awake() {
    g_instance.Get(GetRuntime()) = *this;
    for (const PreRegister& entry : RegistreOnStart) RegisterObject(entry.Name, entry.Template, entry.Lenght);
}

void kx_ObjectPooling::RegisterObject(const std::string& name, const std::string& templateName, int count) {
    PoolObject entry{name, templateName, {}, 0};
    for (int i = 0; i < std::clamp(count, 1, kLargestEntry); ++i) {
        auto made = GetRuntime().Content().Instantiate(templateName, &GetTransform());
        if (!made) {
            platform::LogError("Pool entry \"{}\": {}", name, made.Error().ToString());
            return;
        }
        made.Value()->SetActive(false);
        entry.PoolList.push_back(made.Value());
    }
    PoolObjectList.push_back(std::move(entry));
}

platform::SceneObject* kx_ObjectPooling::Instantiate(std::string_view objectName, const glm::vec3& position,
                                                     const glm::quat& rotation) {
    auto entry = std::ranges::find(PoolObjectList, objectName, &PoolObject::Name);
    if (entry == PoolObjectList.end() || entry->PoolList.empty()) {
        platform::LogError("The pool has no entry \"{}\"", objectName);
        return nullptr;
    }
    std::erase_if(entry->PoolList, [](const auto& object) { return !object; });
    if (entry->PoolList.empty()) return nullptr;
    entry->CurrentPool %= static_cast<int>(entry->PoolList.size());
    platform::SceneObject& object = *entry->PoolList[static_cast<std::size_t>(entry->CurrentPool)];
    entry->CurrentPool = (entry->CurrentPool + 1) % static_cast<int>(entry->PoolList.size());
    object.GetTransform().SetPositionAndRotation(position, rotation);
    object.SetActive(false);
    object.SetActive(true);
    return &object;
}

}  // namespace skirmish

/*
 * Keeps ready-made scene objects by name and hands them out in rotation instead of creating one
 * per use. ReadFields collects the entries and Awake builds them, so the fields must be read
 * first. Instantiate then picks the next object of the named entry, replaces it if it was
 * destroyed, places it and switches it on. Nothing is handed back: an object is simply used again
 * when its turn comes round.
 */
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

// One pool per runtime, held by handle so that Instance can notice a pool that is gone and search
// the scene again.
platform::RuntimeLocal<platform::Handle<kx_ObjectPooling>> g_instance;
// Keeps one scene's pool from growing without bound through a bad content file.
constexpr int kLargestEntry = 256;

}  // namespace

// Searches only while no pool is kept; gives null if the scene has none.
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
        // The object test comes first because value() throws on anything else. A missing Name or
        // Template reads as null and fails the string test, while a missing Lenght passes as 1.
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

// New objects hang below the pool and start switched off. A failed template is logged and gives an
// empty handle, which the callers must test.
platform::Handle<platform::SceneObject> kx_ObjectPooling::MakeInstance(const PoolObject& entry) {
    auto made = GetRuntime().Content().Instantiate(entry.Template, &GetTransform());
    if (!made) {
        platform::LogError("Pool entry \"{}\": {}", entry.Name, made.Error().ToString());
        return nullptr;
    }
    made.Value()->SetActive(false);
    return made.Value();
}

void kx_ObjectPooling::RegisterObject(const std::string& name, const std::string& templateName, int count) {
    if (templateName.empty()) {
        platform::LogWarning("Pool entry \"{}\": its template has not been assigned", name);
        return;
    }
    PoolObject entry{name, templateName, {}, 0};
    for (int i = 0; i < std::clamp(count, 0, kLargestEntry); ++i) {
        platform::Handle<platform::SceneObject> made = MakeInstance(entry);
        // A template that cannot be made drops the whole entry, so a later Instantiate reports the
        // name as not registered.
        if (!made) return;
        entry.PoolList.push_back(made);
    }
    // Kept even when empty: taking from it then makes its first object on demand.
    PoolObjectList.push_back(std::move(entry));
}

// Gives null for an unknown name or when an object cannot be made. The pointer is a loan: after as
// many further calls as the entry has objects, the same one is moved and used again.
platform::SceneObject* kx_ObjectPooling::Instantiate(std::string_view objectName, const glm::vec3& position,
                                                     const glm::quat& rotation) {
    auto entry = std::ranges::find(PoolObjectList, objectName, &PoolObject::Name);
    if (entry == PoolObjectList.end()) {
        platform::LogError("Object {} has not been register for pooling.", objectName);
        return nullptr;
    }
    // An entry authored with no objects would have nothing to hand out (and a ring of size 0):
    // give it one object so the effect still shows.
    if (entry->PoolList.empty()) {
        platform::Handle<platform::SceneObject> made = MakeInstance(*entry);
        if (!made) return nullptr;
        entry->PoolList.push_back(made);
    }
    const int size = static_cast<int>(entry->PoolList.size());
    entry->CurrentPool = std::clamp(entry->CurrentPool, 0, size - 1);
    auto& slot = entry->PoolList[static_cast<std::size_t>(entry->CurrentPool)];
    // The object went with whatever it was attached to: refill its slot.
    if (!slot || slot->IsBeingDestroyed()) slot = MakeInstance(*entry);
    if (!slot) return nullptr;
    platform::SceneObject& object = *slot;
    // Three objects go out as 0, 1, 2, 0, even if the first is still showing. The index moves only
    // after the slot has proved usable, so a failed refill is tried again at the same slot.
    entry->CurrentPool = (entry->CurrentPool + 1) % size;
    object.GetTransform().SetPositionAndRotation(position, rotation);
    // An object still on from its last use has to go off first, or switching it on would change
    // nothing. The position is set before, so it comes on in the right place.
    object.SetActive(false);
    object.SetActive(true);
    return &object;
}

}  // namespace skirmish

#pragma once
// Reads a component's field values from its content file, naming the file and JSON path in
// every error. References to other objects are resolved once the whole hierarchy exists.
#include "platform/core/AssetError.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skirmish::platform {

// Finds the object a reference path names; built by the content loader for one instantiation.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual SceneObject* Resolve(std::string_view path) const = 0;
};

class FieldReader {
public:
    FieldReader(const nlohmann::json& fields, std::string file, std::string jsonPath);

    bool Has(std::string_view name) const;
    const std::string& File() const { return m_file; }

    // Each leaves `out` untouched when the field is absent, and records an error when it is
    // of the wrong type.
    void Read(std::string_view name, bool& out);
    void Read(std::string_view name, int& out);
    void Read(std::string_view name, float& out);
    void Read(std::string_view name, std::string& out);
    void Read(std::string_view name, glm::vec2& out);
    void Read(std::string_view name, glm::vec3& out);
    void Read(std::string_view name, glm::vec4& out);  // also "#RRGGBB" / "#RRGGBBAA" colours
    void Read(std::string_view name, glm::quat& out);  // [x, y, z] Euler degrees or [x, y, z, w]
    void Read(std::string_view name, std::vector<int>& out);
    void Read(std::string_view name, std::vector<float>& out);
    void Read(std::string_view name, std::vector<std::string>& out);

    template <typename E>
    void ReadEnum(std::string_view name, E& out,
                  std::initializer_list<std::pair<std::string_view, E>> members) {
        const nlohmann::json* value = Take(name);
        if (!value) return;
        if (value->is_string()) {
            for (const auto& [memberName, member] : members) {
                if (*value == memberName) {
                    out = member;
                    return;
                }
            }
        }
        std::string expected;
        for (const auto& [memberName, member] : members) {
            expected += (expected.empty() ? "" : ", ") + std::string(memberName);
        }
        Fail(name, "expected one of " + expected + ", found " + Describe(*value));
    }

    // A reference: "Path/From/Root", "." for the root, or "/Path/In/Scene".
    template <typename T>
    void Read(std::string_view name, Handle<T>& out) {
        const nlohmann::json* value = Take(name);
        if (!value) return;
        if (value->is_null()) return;
        if (!value->is_string()) return Fail(name, "expected a reference path, found " + Describe(*value));
        DeferReference(name, value->get<std::string>(), [&out](SceneObject* object) {
            if constexpr (std::is_same_v<T, SceneObject>) {
                out = Handle<SceneObject>(object);
                return true;
            } else {
                T* component = object->GetComponent<T>();
                out = Handle<T>(component);
                return component != nullptr;
            }
        });
    }
    template <typename T>
    void Read(std::string_view name, std::vector<Handle<T>>& out) {
        const nlohmann::json* value = Take(name);
        if (!value) return;
        if (!value->is_array())
            return Fail(name, "expected an array of reference paths, found " + Describe(*value));
        out.assign(value->size(), Handle<T>());
        for (std::size_t i = 0; i < value->size(); ++i) {
            const auto& item = (*value)[i];
            if (!item.is_string()) return Fail(name, "expected reference paths, found " + Describe(item));
            Handle<T>* slot = &out[i];
            DeferReference(name, item.get<std::string>(), [slot](SceneObject* object) {
                if constexpr (std::is_same_v<T, SceneObject>) {
                    *slot = Handle<SceneObject>(object);
                    return true;
                } else {
                    T* component = object->GetComponent<T>();
                    *slot = Handle<T>(component);
                    return component != nullptr;
                }
            });
        }
    }

    // The raw value, for fields with a structure of their own; null when absent.
    const nlohmann::json* Raw(std::string_view name) { return Take(name); }
    // JSON path of a field, for errors raised by the component itself.
    std::string PathOf(std::string_view name) const { return m_jsonPath + "/" + std::string(name); }
    void Fail(std::string_view name, std::string message);

    // Called by the content loader.
    void CheckUnknownFields();
    bool Failed() const { return !m_errors.empty(); }
    const std::vector<AssetError>& Errors() const { return m_errors; }
    // Runs the deferred references; records an error for each path that names nothing.
    void ResolveReferences(const ReferenceResolver& resolver);

    static std::string Describe(const nlohmann::json& value);

private:
    const nlohmann::json* Take(std::string_view name);
    void DeferReference(std::string_view name, std::string path, std::function<bool(SceneObject*)> assign);
    bool ReadNumbers(std::string_view name, const nlohmann::json& value, float* out, std::size_t count);

    struct Deferred {
        std::string field;
        std::string path;
        std::function<bool(SceneObject*)> assign;
    };

    const nlohmann::json& m_fields;
    std::string m_file;
    std::string m_jsonPath;
    std::set<std::string, std::less<>> m_consumed;
    std::vector<AssetError> m_errors;
    std::vector<Deferred> m_deferred;
};

}  // namespace skirmish::platform

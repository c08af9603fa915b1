#pragma once
// The small typed value carried by custom properties, remote call arguments and events.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace skirmish::platform {

class Variant;
using Bytes = std::vector<std::uint8_t>;
using VariantArray = std::vector<Variant>;
using VariantMap = std::map<std::string, Variant, std::less<>>;

enum class VariantType : std::uint8_t {
    None,
    Bool,
    Int,
    Float,
    String,
    Vector3,
    Quaternion,
    Bytes,
    Array,
    Map
};

std::string_view VariantTypeName(VariantType type);

class Variant {
public:
    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : m_value(v) {}
    Variant(std::int32_t v) : m_value(v) {}
    Variant(float v) : m_value(v) {}
    Variant(double v) : m_value(static_cast<float>(v)) {}
    Variant(std::string v) : m_value(std::move(v)) {}
    Variant(std::string_view v) : m_value(std::string(v)) {}
    Variant(const char* v) : m_value(std::string(v)) {}
    Variant(glm::vec3 v) : m_value(v) {}
    Variant(glm::quat v) : m_value(v) {}
    Variant(Bytes v) : m_value(std::move(v)) {}
    Variant(VariantArray v) : m_value(std::move(v)) {}
    Variant(VariantMap v) : m_value(std::move(v)) {}

    VariantType Type() const { return static_cast<VariantType>(m_value.index()); }
    bool IsNone() const { return Type() == VariantType::None; }

    template <typename T>
    bool Is() const {
        return std::holds_alternative<T>(m_value);
    }

    // The value when it holds exactly T; no conversion between types.
    template <typename T>
    const T* TryGet() const {
        return std::get_if<T>(&m_value);
    }

    template <typename T>
    std::optional<T> Get() const {
        if (const T* v = TryGet<T>()) return *v;
        return std::nullopt;
    }

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

    // Readable form for logs and test messages.
    std::string ToString() const;

private:
    using Storage = std::variant<std::monostate, bool, std::int32_t, float, std::string, glm::vec3, glm::quat,
                                 Bytes, VariantArray, VariantMap>;
    Storage m_value;
};

// A set of custom properties (string keys) as sent in one change.
using PropertyMap = VariantMap;

}  // namespace skirmish::platform

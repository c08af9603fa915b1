/*
 * Names, compares and prints Variant values. Printing picks a branch by Type() and calls itself
 * for the items of arrays and maps, so nested values come out as one line of text.
 */
#include "platform/core/Variant.h"

#include <fmt/format.h>

namespace skirmish::platform {

std::string_view VariantTypeName(VariantType type) {
    switch (type) {
        case VariantType::None:
            return "none";
        case VariantType::Bool:
            return "bool";
        case VariantType::Int:
            return "int";
        case VariantType::Float:
            return "float";
        case VariantType::String:
            return "string";
        case VariantType::Vector3:
            return "vector3";
        case VariantType::Quaternion:
            return "quaternion";
        case VariantType::Bytes:
            return "bytes";
        case VariantType::Array:
            return "array";
        case VariantType::Map:
            return "map";
    }
    return "unknown";
}

// The held types must match before the values are compared, so the int 1 and the float 1 differ.
// Floats are compared exactly, and arrays and maps item by item.
bool Variant::operator==(const Variant& other) const {
    return m_value == other.m_value;
}

// The unchecked TryGet calls rely on VariantType listing its entries in the same order as Storage,
// because Type() is just the variant's index. Reordering one alone would make them dereference
// null.
std::string Variant::ToString() const {
    switch (Type()) {
        case VariantType::None:
            return "none";
        case VariantType::Bool:
            return *TryGet<bool>() ? "true" : "false";
        case VariantType::Int:
            return std::to_string(*TryGet<std::int32_t>());
        case VariantType::Float:
            return fmt::format("{}", *TryGet<float>());
        case VariantType::String:
            return fmt::format("\"{}\"", *TryGet<std::string>());
        case VariantType::Vector3: {
            const auto& v = *TryGet<glm::vec3>();
            return fmt::format("({}, {}, {})", v.x, v.y, v.z);
        }
        case VariantType::Quaternion: {
            const auto& q = *TryGet<glm::quat>();
            // Prints w last, although the glm constructor takes it first.
            return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w);
        }
        case VariantType::Bytes:
            return fmt::format("<{} bytes>", TryGet<Bytes>()->size());
        case VariantType::Array: {
            std::string out = "[";
            for (const auto& item : *TryGet<VariantArray>()) {
                // A length above 1 means an item already follows the bracket, so the first gets no
                // comma.
                if (out.size() > 1) out += ", ";
                out += item.ToString();
            }
            return out + "]";
        }
        case VariantType::Map: {
            std::string out = "{";
            // The map iterates in key order, so equal maps print alike.
            for (const auto& [key, item] : *TryGet<VariantMap>()) {
                if (out.size() > 1) out += ", ";
                out += key + ": " + item.ToString();
            }
            return out + "}";
        }
    }
    return "?";
}

}  // namespace skirmish::platform

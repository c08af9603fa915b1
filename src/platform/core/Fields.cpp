/*
 * Turns the JSON fields of one component into typed values and gathers errors instead of stopping
 * at the first. A read takes its value through Take, which marks the name as consumed, then checks
 * the JSON type and writes the output only if the value fits. CheckUnknownFields reports what was
 * never consumed, so it belongs after the reads. References are only queued while reading;
 * ResolveReferences assigns them later and may add errors, so Failed can change after that call.
 */
#include "platform/core/Fields.h"

#include "platform/core/MathUtil.h"

#include <charconv>

namespace skirmish::platform {

// The JSON is held by reference, so it must outlive the reader.
FieldReader::FieldReader(const nlohmann::json& fields, std::string file, std::string jsonPath)
    : m_fields(fields), m_file(std::move(file)), m_jsonPath(std::move(jsonPath)) {}

// Does not mark the field as consumed: one that is only tested here still counts as unknown.
bool FieldReader::Has(std::string_view name) const {
    return m_fields.is_object() && m_fields.find(name) != m_fields.end();
}

// Consumes the name before its type is checked, so a field of the wrong type gives one error and
// not an "unknown field" as well. The pointer leads into the caller's JSON. A field set to null is
// still found, and the typed reads in this file then refuse it.
const nlohmann::json* FieldReader::Take(std::string_view name) {
    if (!m_fields.is_object()) return nullptr;
    auto it = m_fields.find(name);
    if (it == m_fields.end()) return nullptr;
    m_consumed.emplace(name);
    return &*it;
}

std::string FieldReader::Describe(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            // Quotes the text itself, so that a misspelt value can be recognised in the error.
            return "a string \"" + value.get<std::string>() + "\"";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Only records the error; reading goes on, so one pass can report several bad fields.
void FieldReader::Fail(std::string_view name, std::string message) {
    m_errors.push_back({m_file, PathOf(name), std::move(message)});
}

void FieldReader::Read(std::string_view name, bool& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    if (!value->is_boolean()) return Fail(name, "expected a boolean, found " + Describe(*value));
    out = value->get<bool>();
}

void FieldReader::Read(std::string_view name, int& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    // A number written as 3.0 is stored as a float and is refused here.
    if (!value->is_number_integer()) return Fail(name, "expected an integer, found " + Describe(*value));
    const auto wide = value->get<long long>();
    // Checked at the wider type before narrowing: 3000000000 fits a long long but not an int, so
    // it becomes an error that prints the number.
    if (wide < INT32_MIN || wide > INT32_MAX)
        return Fail(name, "expected a 32-bit integer, found " + value->dump());
    out = static_cast<int>(wide);
}

void FieldReader::Read(std::string_view name, float& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    // Integers count as numbers too, so 2 reads as 2.0.
    if (!value->is_number()) return Fail(name, "expected a number, found " + Describe(*value));
    out = value->get<float>();
}

void FieldReader::Read(std::string_view name, std::string& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    if (!value->is_string()) return Fail(name, "expected a string, found " + Describe(*value));
    out = value->get<std::string>();
}

// Needs room for count floats in out. A bad item can leave out partly filled, which is why callers
// pass a local array and copy it only on true.
bool FieldReader::ReadNumbers(std::string_view name, const nlohmann::json& value, float* out,
                              std::size_t count) {
    if (!value.is_array() || value.size() != count) {
        Fail(name, "expected an array of " + std::to_string(count) + " numbers, found " + Describe(value));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            Fail(name, "expected numbers, found " + Describe(value[i]) + " at index " + std::to_string(i));
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

void FieldReader::Read(std::string_view name, glm::vec2& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    float v[2];
    if (ReadNumbers(name, *value, v, 2)) out = {v[0], v[1]};
}

void FieldReader::Read(std::string_view name, glm::vec3& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    float v[3];
    if (ReadNumbers(name, *value, v, 3)) out = {v[0], v[1], v[2]};
}

namespace {
// Writes out only once the whole text has parsed. "#FF8000" has 7 characters, so the loop runs for
// i = 0 to 2 and gives 255, 128 and 0, or about 1, 0.5 and 0; alpha keeps its preset 1. With 9
// characters a fourth pass reads alpha.
bool ParseHexColour(std::string_view text, glm::vec4& out) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned byte = 0;
        auto [end, ec] = std::from_chars(text.data() + 1 + i * 2, text.data() + 3 + i * 2, byte, 16);
        // from_chars stops without an error at the first character that is no hex digit, so "1G"
        // would pass as 1 if the end were not compared.
        if (ec != std::errc() || end != text.data() + 3 + i * 2) return false;
        channels[i] = static_cast<float>(byte) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}
}  // namespace

void FieldReader::Read(std::string_view name, glm::vec4& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    // Only the string form may omit alpha; an array must have exactly four numbers.
    if (value->is_string()) {
        if (!ParseHexColour(value->get<std::string>(), out)) {
            Fail(name, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Describe(*value));
        }
        return;
    }
    float v[4];
    if (ReadNumbers(name, *value, v, 4)) out = {v[0], v[1], v[2], v[3]};
}

void FieldReader::Read(std::string_view name, glm::quat& out) {
    const nlohmann::json* value = Take(name);
    if (!value) return;
    // The array's length picks the form: three numbers are Euler angles, four are a quaternion.
    if (value->is_array() && value->size() == 3) {
        float v[3];
        if (ReadNumbers(name, *value, v, 3)) out = EulerToQuat({v[0], v[1], v[2]});
        return;
    }
    float v[4];
    // Checked ahead of ReadNumbers, whose own message would mention only the four-number form.
    if (!value->is_array() || value->size() != 4) {
        return Fail(
            name, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w], found " + Describe(*value));
    }
    // The file puts w last while the glm constructor takes it first, hence v[3] in front.
    // Normalizing makes up for rounded values in the file, since a rotation needs unit length.
    if (ReadNumbers(name, *value, v, 4)) out = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
}

namespace {
// Reads an array whose items all pass `accepts`; `what` names the items in errors.
template <typename T, typename Accepts>
void ReadArray(FieldReader& reader, const nlohmann::json* value, std::string_view name, std::vector<T>& out,
               Accepts accepts, const char* what) {
    // Null means the field is absent: callers pass the result of Take straight in.
    if (!value) return;
    if (!value->is_array()) {
        return reader.Fail(
            name, std::string("expected an array of ") + what + ", found " + FieldReader::Describe(*value));
    }
    // Items gather here first, so one bad item leaves out as it was. An empty array is valid and
    // replaces the earlier contents with none.
    std::vector<T> result;
    for (const auto& item : *value) {
        if (!accepts(item))
            return reader.Fail(name,
                               std::string("expected ") + what + ", found " + FieldReader::Describe(item));
        result.push_back(item.template get<T>());
    }
    out = std::move(result);
}
}  // namespace

void FieldReader::Read(std::string_view name, std::vector<int>& out) {
    ReadArray(
        *this, Take(name), name, out, [](const nlohmann::json& j) { return j.is_number_integer(); },
        "integers");
}

void FieldReader::Read(std::string_view name, std::vector<float>& out) {
    ReadArray(
        *this, Take(name), name, out, [](const nlohmann::json& j) { return j.is_number(); }, "numbers");
}

void FieldReader::Read(std::string_view name, std::vector<std::string>& out) {
    ReadArray(
        *this, Take(name), name, out, [](const nlohmann::json& j) { return j.is_string(); }, "strings");
}

// Must run after the component has read its fields, or they would be reported as unknown. A null
// value passes as a component without fields.
void FieldReader::CheckUnknownFields() {
    if (m_fields.is_null()) return;
    if (!m_fields.is_object()) {
        m_errors.push_back({m_file, m_jsonPath, "expected an object of fields, found " + Describe(m_fields)});
        return;
    }
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (!m_consumed.contains(it.key())) Fail(it.key(), "unknown field");
    }
}

// The assign callback writes into the field being read, so that field must stay at the same
// address until ResolveReferences has run.
void FieldReader::DeferReference(std::string_view name, std::string path,
                                 std::function<bool(SceneObject*)> assign) {
    m_deferred.push_back({std::string(name), std::move(path), std::move(assign)});
}

// Needs the objects that the paths name to exist already. Each queued reference is tried once, and
// a failed one does not stop the rest.
void FieldReader::ResolveReferences(const ReferenceResolver& resolver) {
    for (auto& deferred : m_deferred) {
        SceneObject* object = resolver.Resolve(deferred.path);
        // Kept apart from the call to assign, which looks up a component on the object and so must
        // not get null.
        if (!object) {
            Fail(deferred.field, "reference \"" + deferred.path + "\" names no object");
        } else if (!deferred.assign(object)) {
            Fail(deferred.field,
                 "reference \"" + deferred.path + "\" names an object without the expected component");
        }
    }
    m_deferred.clear();
}

}  // namespace skirmish::platform

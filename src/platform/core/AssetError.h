#pragma once
// What went wrong with a content file: which file, where in it, and what was expected.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace skirmish::platform {

struct AssetError {
    std::string file;
    std::string jsonPath;  // JSON pointer, e.g. "/objects/2/components/0/fields/speed"
    std::string message;

    std::string ToString() const {
        std::string out = file.empty() ? std::string("<memory>") : file;
        if (!jsonPath.empty()) out += ": " + jsonPath;
        return out + ": " + message;
    }
};

// A value or the error that prevented it.
template <typename T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(AssetError error) : m_error(std::move(error)) {}

    bool Ok() const { return m_value.has_value(); }
    explicit operator bool() const { return Ok(); }
    T& Value() { return *m_value; }
    const T& Value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const AssetError& Error() const { return m_error; }

private:
    std::optional<T> m_value;
    AssetError m_error;
};

using Status = Expected<std::monostate>;
inline Status StatusOk() {
    return Status(std::monostate{});
}

}  // namespace skirmish::platform

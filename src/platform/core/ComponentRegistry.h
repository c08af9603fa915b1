/*
 * Maps the type names used in content files to a factory and a type description, so a loader can
 * create components without knowing their classes.
 */
#pragma once
// Component types that content files may name, by name.
#include "platform/core/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace skirmish::platform {

class ComponentRegistry {
public:
    struct Entry {
        const ComponentTypeInfo* info = nullptr;
        std::function<std::unique_ptr<Component>()> create;
    };

    template <typename T>
    void Register(std::string name) {
        // Registering a name again replaces its earlier entry. The description is a function-local
        // static, so the stored pointer stays valid.
        m_entries[std::move(name)] = Entry{&TypeInfoOf<T>(), [] { return std::make_unique<T>(); }};
    }
    const Entry* Find(std::string_view name) const {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    std::size_t Size() const { return m_entries.size(); }

private:
    // The transparent comparator lets Find search by string_view without building a string.
    std::map<std::string, Entry, std::less<>> m_entries;
};

using ComponentRegistrar = void (*)(ComponentRegistry&);

}  // namespace skirmish::platform

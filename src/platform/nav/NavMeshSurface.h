#pragma once
// Placed once in a map: when the map starts, the navigation mesh is built from the map's
// static geometry (or loaded from the cache kept for this map).
#include "platform/core/Component.h"
#include "platform/nav/NavMeshBuilder.h"

#include <string>

namespace skirmish::platform {

class NavMeshSurface : public Component {
public:
    const NavMeshSettings& Settings() const { return m_settings; }
    // The cache file's name: the field, else the scene's name.
    std::string CacheName() const;

    void ReadFields(FieldReader& fields) override;
    void Start() override;
    void OnDestroy() override;

private:
    NavMeshSettings m_settings;
    std::string m_cacheName;
    bool m_built = false;
};

}  // namespace skirmish::platform

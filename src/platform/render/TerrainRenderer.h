#pragma once
// Draws a heightmap terrain from the object's origin towards +X and +Z. The heights come from
// the map (the same samples the terrain collider uses) through SetHeights, or from the content
// file's "resolution", "size" and "heights" fields.
#include "platform/core/Component.h"
#include "platform/render/HeightGrid.h"

#include <cstdint>

namespace skirmish::platform {

class TerrainRenderer : public Component {
public:
    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    void SetHeights(HeightGrid grid);
    const HeightGrid& Heights() const { return m_grid; }
    // Grows with every change, so the renderer knows when to upload the mesh again.
    std::uint64_t Revision() const { return m_revision; }

private:
    HeightGrid m_grid;
    std::uint64_t m_revision = 0;
};

}  // namespace skirmish::platform

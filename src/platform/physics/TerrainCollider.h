#pragma once
// Heightfield terrain whose heights come from procedural settings (see Heightmap). The
// object's position is the terrain's corner at local height 0; it extends along +X and +Z.
// Scale is ignored: size the terrain with its settings.
#include "platform/physics/Collider.h"
#include "platform/physics/Heightmap.h"

namespace skirmish::platform {

class TerrainCollider : public Collider {
public:
    const Heightmap& Heights() const { return m_heightmap; }
    const HeightmapSettings& Settings() const { return m_settings; }
    void SetSettings(const HeightmapSettings& settings);
    // World height of the terrain surface below world (x, z).
    float SurfaceHeight(float x, float z) const;

    void ReadFields(FieldReader& fields) override;
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;
    glm::vec3 ShapeOffset(const glm::vec3& scale) const override;
    bool CanMove() const override { return false; }

private:
    HeightmapSettings m_settings;
    Heightmap m_heightmap;
};

}  // namespace skirmish::platform

/*
 * Generates a grid of heights from procedural settings and wraps it in a Bullet heightfield for
 * the physics world. Loading fields and changing settings both run the generator, and shapes and
 * height queries then read the resulting map. The map is measured from the terrain's corner while
 * Bullet places the shape by its centre, so the shape and its offset must be derived from the same
 * height range.
 */
#include "platform/physics/TerrainCollider.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace skirmish::platform {
namespace {

// Keeps its own copy of the heights, which Bullet reads in place.
struct HeightData {
    std::vector<float> samples;
};

// HeightData is the first base so that the samples exist before the Bullet base takes their
// address, and are freed after it is gone.
class OwnedHeightfield : private HeightData, public btHeightfieldTerrainShape {
public:
    OwnedHeightfield(const Heightmap& map)
        : HeightData{map.Samples()},
          btHeightfieldTerrainShape(map.Resolution(), map.Resolution(), samples.data(), map.MinHeight(),
                                    // A flat map still needs a little height range for its bounds.
                                    std::max(map.MaxHeight(), map.MinHeight() + 0.01f), 1, true) {
        // Bullet spaces grid points one unit apart, so x and z are stretched to the cell size:
        // with 2-unit cells, point 3 lies 6 units along. The samples are already heights, so y
        // stays at 1.
        const glm::vec2 cell = map.CellSize();
        setLocalScaling(btVector3(cell.x, 1.0f, cell.y));
        buildAccelerator();
    }
};

}  // namespace

void TerrainCollider::SetSettings(const HeightmapSettings& settings) {
    std::string error;
    Heightmap map = Heightmap::Generate(settings, &error);
    // Nothing has been stored yet, so unusable settings leave the old settings and map in place.
    if (map.Empty()) return;
    m_settings = settings;
    m_heightmap = std::move(map);
    // A shape built earlier holds its own copy of the old samples, so the new map does not reach
    // it by itself.
    MarkDirty();
}

float TerrainCollider::SurfaceHeight(float x, float z) const {
    const glm::vec3 local = GetTransform().InverseTransformPoint(glm::vec3(x, 0.0f, z));
    // Map heights are relative to the object: at y 5, a local height of 2 gives 7.
    return GetTransform().Position().y + m_heightmap.HeightAt(local.x, local.z);
}

void TerrainCollider::ReadFields(FieldReader& fields) {
    Collider::ReadFields(fields);
    int seed = static_cast<int>(m_settings.seed);
    fields.Read("size", m_settings.size);
    fields.Read("resolution", m_settings.resolution);
    fields.Read("height", m_settings.height);
    fields.Read("seed", seed);
    fields.Read("frequency", m_settings.frequency);
    fields.Read("octaves", m_settings.octaves);
    // The seed is read as a signed int and wraps back, so -1 becomes 4294967295.
    m_settings.seed = static_cast<std::uint32_t>(seed);
    if (const nlohmann::json* flats = fields.Raw("flats")) {
        // A bad entry returns at once, before the map is generated below.
        if (!flats->is_array()) return fields.Fail("flats", "expected an array of flat areas");
        for (std::size_t i = 0; i < flats->size(); ++i) {
            if (!(*flats)[i].is_object()) return fields.Fail("flats", "expected flat areas as objects");
            FieldReader flat((*flats)[i], fields.File(), fields.PathOf("flats") + "/" + std::to_string(i));
            HeightmapFlat area;
            flat.Read("center", area.center);
            flat.Read("radius", area.radius);
            flat.Read("blend", area.blend);
            flat.Read("height", area.height);
            flat.CheckUnknownFields();
            if (flat.Failed()) return fields.Fail("flats", flat.Errors().front().message);
            m_settings.flats.push_back(area);
        }
    }
    std::string error;
    m_heightmap = Heightmap::Generate(m_settings, &error);
    if (m_heightmap.Empty()) fields.Fail("", "terrain settings are unusable: " + error);
}

std::unique_ptr<btCollisionShape> TerrainCollider::CreateShape(const glm::vec3& /*scale*/) const {
    if (m_heightmap.Empty()) return nullptr;
    return std::make_unique<OwnedHeightfield>(m_heightmap);
}

glm::vec3 TerrainCollider::ShapeOffset(const glm::vec3& /*scale*/) const {
    // Bullet centres a heightfield on the middle of its bounds.
    const float top = std::max(m_heightmap.MaxHeight(), m_heightmap.MinHeight() + 0.01f);
    // The padded top must match the one given to OwnedHeightfield, or the surface shifts. A 100 by
    // 60 terrain with heights 0 to 10 gives (50, 5, 30).
    return glm::vec3(m_settings.size.x * 0.5f, (m_heightmap.MinHeight() + top) * 0.5f,
                     m_settings.size.y * 0.5f);
}

}  // namespace skirmish::platform

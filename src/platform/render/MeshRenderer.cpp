/*
 * Fills a mesh component from named data fields and keeps it in the runtime's list of meshes
 * between OnEnable and OnDisable. The list is handed the bare `this` pointer, so the two calls
 * have to stay paired.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Fields.h"
#include "platform/render/RenderRegistry.h"

namespace skirmish::platform {

void MeshRenderer::ReadFields(FieldReader& fields) {
    // Custom is left out on purpose of the names: it goes with a mesh that only SetMesh can
    // supply.
    fields.ReadEnum("shape", shape,
                    {{"Box", MeshShape::Box},
                     {"Sphere", MeshShape::Sphere},
                     {"Capsule", MeshShape::Capsule},
                     {"Plane", MeshShape::Plane}});
    fields.Read("size", size);
    fields.Read("center", center);
    fields.Read("color", color);
    fields.Read("team", team);
    fields.ReadEnum("material", material,
                    {{"Plain", SurfaceMaterial::Plain},
                     {"Concrete", SurfaceMaterial::Concrete},
                     {"Wood", SurfaceMaterial::Wood},
                     {"Metal", SurfaceMaterial::Metal},
                     {"Glow", SurfaceMaterial::Glow}});
    fields.Read("castShadows", castShadows);
}

void MeshRenderer::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).meshes, this);
}
void MeshRenderer::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).meshes, this);
}

// The mesh is shared and const, so several renderers may hold the same one. A null pointer also
// turns the shape to Custom, and Mesh() then returns null.
void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> mesh) {
    m_mesh = std::move(mesh);
    shape = MeshShape::Custom;
}

}  // namespace skirmish::platform

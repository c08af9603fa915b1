#pragma once
// Draws one procedural shape (or a mesh given by code) with a colour or the colour of a team
// from the scene's render settings, on a plain, textured or glowing surface.
#include "platform/core/Component.h"
#include "platform/render/MeshData.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>

namespace skirmish::platform {

enum class MeshShape { Box, Sphere, Capsule, Plane, Custom };
// The surface a shape is drawn with; the values are the lit shader's material numbers.
enum class SurfaceMaterial { Plain = 0, Concrete = 2, Wood = 3, Metal = 4, Glow = 5 };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    // The shape's extent in local units: a box's size; a sphere's diameter in x; a capsule's
    // diameter in x and total height in y; a plane's width in x and depth in z.
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};  // offset of the shape from the object's origin
    glm::vec4 color{1.0f};
    int team = 0;  // 0: `color` alone; otherwise `color` tints the render settings' colour of that team
    SurfaceMaterial material = SurfaceMaterial::Plain;
    bool castShadows = true;

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // A mesh built by code; the shape becomes Custom.
    void SetMesh(std::shared_ptr<const MeshData> mesh);
    const std::shared_ptr<const MeshData>& Mesh() const { return m_mesh; }

private:
    std::shared_ptr<const MeshData> m_mesh;
};

}  // namespace skirmish::platform

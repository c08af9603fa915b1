#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TerrainRenderer.h"

namespace skirmish::platform {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<TerrainRenderer>("TerrainRenderer");
    registry.Register<DirectionalLight>("DirectionalLight");
    registry.Register<RenderSettings>("RenderSettings");
}

}  // namespace skirmish::platform

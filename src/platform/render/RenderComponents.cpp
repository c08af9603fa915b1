/*
 * Registers the rendering components with a component registry, each under a text name spelled
 * like its class. The call only fills the registry it is given and creates no component itself.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TerrainRenderer.h"
#include "platform/render/Tracer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/WorldLabel.h"

namespace skirmish::platform {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<TerrainRenderer>("TerrainRenderer");
    registry.Register<DirectionalLight>("DirectionalLight");
    // RenderSettings, like LineRenderer below, has no include under its own name; its declaration
    // comes in through the headers above.
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<LineRenderer>("LineRenderer");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<Tracer>("Tracer");
    registry.Register<WorldLabel>("WorldLabel");
}

}  // namespace skirmish::platform

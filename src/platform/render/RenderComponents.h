#pragma once
// Registers the drawing components under the names content files use:
// Camera, MeshRenderer, TerrainRenderer, DirectionalLight, RenderSettings, ParticleSystem,
// LineRenderer, TrailRenderer, Tracer, WorldLabel.
#include "platform/core/ComponentRegistry.h"

namespace skirmish::platform {

void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace skirmish::platform

/*
 * Registers the kill cam and spectator camera types, each under its own class name as key.
 */
#include "hud/CameraComponents.h"

#include "hud/WatchCamera.h"
#include "hud/kx_KillCam.h"

namespace skirmish {

void RegisterCameraComponents(platform::ComponentRegistry& registry) {
    registry.Register<kx_KillCam>("kx_KillCam");
    registry.Register<kx_SpectatorCamera>("kx_SpectatorCamera");
}

}  // namespace skirmish

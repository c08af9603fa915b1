/*
 * Loads the sun's and the scene look's values from named fields and lists each component in its
 * runtime's render registry while it is enabled.
 */
#include "platform/render/Lighting.h"

#include "platform/core/Fields.h"
#include "platform/render/RenderRegistry.h"

namespace skirmish::platform {

void DirectionalLight::ReadFields(FieldReader& fields) {
    fields.Read("color", color);
    fields.Read("intensity", intensity);
}

void DirectionalLight::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).lights, this);
}
void DirectionalLight::OnDisable() {
    // Takes out the same pointer that OnEnable added; without this the registry would go on
    // listing a disabled light.
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).lights, this);
}

void RenderSettings::ReadFields(FieldReader& fields) {
    fields.Read("ambientColor", ambientColor);
    fields.Read("groundColor", groundColor);
    // The data must use one of these three names to select a mode.
    fields.ReadEnum(
        "fogMode", fogMode,
        {{"Off", FogMode::Off}, {"Linear", FogMode::Linear}, {"Exponential", FogMode::Exponential}});
    fields.Read("fogColor", fogColor);
    fields.Read("fogStart", fogStart);
    fields.Read("fogEnd", fogEnd);
    fields.Read("fogDensity", fogDensity);
    fields.Read("skyColor", skyColor);
    // Only teams 1 and 2 can be set from data; entries 0 and 3 keep their defaults.
    fields.Read("team1Color", teamColors[1]);
    fields.Read("team2Color", teamColors[2]);
}

void RenderSettings::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).settings, this);
}
void RenderSettings::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).settings, this);
}

}  // namespace skirmish::platform

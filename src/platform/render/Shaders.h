#pragma once
// The lit shader of the world: one directional light, ambient, vertex colour times a tint,
// and distance fog. GLSL ES 3.00 so phones run it as they are.
namespace skirmish::platform::shaders {

inline constexpr const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec4 vColor;
out float vDistance;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vDistance = length(world.xyz - uCameraPos);
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kLitFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
in float vDistance;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;
void main() {
    vec4 base = vColor * uColor;
    float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse);
    float fog = 0.0;
    if (uFogMode == 1) {
        fog = clamp((vDistance - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
    } else if (uFogMode == 2) {
        fog = 1.0 - exp(-uFogParams.z * vDistance);
    }
    fragColor = vec4(mix(lit, uFogColor, fog), base.a);
}
)";

// The sky behind everything: a screen-filling triangle, coloured by the height of the view
// direction from the horizon colour up to the zenith colour.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // Any point along the pixel's ray will do: the view has no translation.
    vec4 onRay = uInverseViewProj * vec4(corner, 0.0, 1.0);
    vDirection = onRay.xyz / onRay.w;
    gl_Position = vec4(corner, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vDirection;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() {
    float up = normalize(vDirection).y;
    vec3 sky = mix(uHorizon, uZenith, smoothstep(0.0, 0.5, up));
    // Below the horizon (seen past the map's edge) the ground haze darkens a little.
    sky = mix(sky, uHorizon * 0.8, 1.0 - smoothstep(-0.3, 0.0, up));
    fragColor = vec4(sky, 1.0);
}
)";

}  // namespace skirmish::platform::shaders

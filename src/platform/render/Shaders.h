#pragma once
// The shaders of the world, GLSL ES 3.00 so phones run them as they are. The lit shader: one
// sun with a shadow map, hemisphere ambient (sky above, ground bounce below), procedural
// surface textures picked by material and mapped along the face's main axis, distance fog.
namespace skirmish::platform::shaders {

// What every world vertex shader reads: the mesh's position at 0 and, per copy, the model
// matrix in four columns and the tint, at the locations GpuMesh::DrawInstanced binds.
#define SKIRMISH_INSTANCED_INPUTS               \
    "#version 300 es\n"                         \
    "layout(location = 0) in vec3 aPosition;\n" \
    "layout(location = 3) in vec4 aModel0;\n"   \
    "layout(location = 4) in vec4 aModel1;\n"   \
    "layout(location = 5) in vec4 aModel2;\n"   \
    "layout(location = 6) in vec4 aModel3;\n"   \
    "layout(location = 7) in vec4 aTint;\n"

inline constexpr const char* kLitVertex = SKIRMISH_INSTANCED_INPUTS R"(
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec4 vTint;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Boxes are scaled unevenly, so normals need the inverse transpose; the cofactor matrix is
    // that up to scale (normalised later) for the price of three cross products.
    mat3 m = mat3(model);
    vNormal = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal;
    vColor = aColor;
    vTint = aTint;
    vWorld = world.xyz;
    vShadow = uShadowViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Materials: 0 plain colour, 1 terrain (vertex colour = grass, dirt, rock weights and ambient
// occlusion), 2 concrete, 3 wood, 4 metal, 5 glow (unlit, for pads and lamps).
inline constexpr const char* kLitFragment = R"(#version 300 es
// World positions and the shadow depth need the full precision ES 3.0 guarantees.
precision highp float;
precision mediump sampler2DArray;
precision mediump sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec4 vTint;
in vec3 vWorld;
in vec4 vShadow;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundColor;
uniform int uMaterial;
uniform int uShadowOn;
uniform sampler2DArray uTextures;
uniform sampler2DShadow uShadowMap;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
out vec4 fragColor;

// The face's own plane: top faces by x/z, walls by whichever side they face.
vec2 PlanarUv(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    if (a.x >= a.z) return p.zy;
    return p.xy;
}

float Shadow(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Surfaces turned from the sun need more bias against acne.
    float bias = 0.0015 + 0.004 * (1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0));
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}

void main() {
    vec3 n = normalize(vNormal);
    vec4 base = vColor * vTint;
    float fog = 0.0;
    float distance = length(vWorld - uCameraPos);
    if (uFogMode == 1) {
        fog = clamp((distance - uFogParams.x) / max(uFogParams.y - uFogParams.x, 0.001), 0.0, 1.0);
    } else if (uFogMode == 2) {
        fog = 1.0 - exp(-uFogParams.z * distance);
    }
    if (uMaterial == 5) {
        fragColor = vec4(mix(base.rgb, uFogColor, fog * 0.5), base.a);
        return;
    }
    vec2 uv = PlanarUv(vWorld, n);
    float occlusion = 1.0;
    if (uMaterial == 1) {
        vec3 w = vColor.rgb / max(vColor.r + vColor.g + vColor.b, 0.001);
        vec2 tuv = uv * 0.25;
        base.rgb = (texture(uTextures, vec3(tuv, 0.0)).rgb * w.x + texture(uTextures, vec3(tuv, 1.0)).rgb * w.y +
                    texture(uTextures, vec3(tuv * 0.7, 2.0)).rgb * w.z) * vTint.rgb;
        base.a = vTint.a;
        occlusion = vColor.a;
    } else if (uMaterial >= 2) {
        // Detail textures sit around one half, so they shade the colour both ways.
        base.rgb *= texture(uTextures, vec3(uv * 0.5, float(uMaterial + 1))).rgb * 2.0;
    }
    float sun = max(dot(n, -uLightDir), 0.0) * Shadow(n);
    vec3 ambient = mix(uGroundColor, uAmbient, n.y * 0.5 + 0.5) * occlusion;
    vec3 lit = base.rgb * (ambient + uLightColor * sun);
    if (uMaterial == 4) {
        vec3 view = normalize(uCameraPos - vWorld);
        lit += uLightColor * pow(max(dot(reflect(uLightDir, n), view), 0.0), 24.0) * 0.45 * sun;
    }
    fragColor = vec4(mix(lit, uFogColor, fog), base.a);
}
)";

// Depth from the sun for the shadow map; nothing but positions.
inline constexpr const char* kDepthVertex = SKIRMISH_INSTANCED_INPUTS R"(
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sky behind everything: a screen-filling triangle, coloured by the height of the view
// direction from the horizon colour up to the zenith colour, with the sun's disc and glow.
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
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDirection);
    float up = d.y;
    vec3 sky = mix(uHorizon, uZenith, smoothstep(0.0, 0.5, up));
    // Below the horizon (seen past the map's edge) the ground haze darkens a little.
    sky = mix(sky, uHorizon * 0.8, 1.0 - smoothstep(-0.3, 0.0, up));
    float toSun = max(dot(d, uSunDirection), 0.0);
    sky += uSunColor * (pow(toSun, 48.0) * 0.35 + pow(toSun, 6.0) * 0.12);
    sky = mix(sky, vec3(1.0, 0.98, 0.9), smoothstep(0.9990, 0.9994, toSun));
    fragColor = vec4(sky, 1.0);
}
)";

// Particles, streaks and marks: camera-facing cards in one stream. The kind picks the shape
// drawn inside the card: 0 soft puff, 1 streak, 2 flash, 3 shell, 4 hole, 5 scorch, 6 blood.
inline constexpr const char* kEffectVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aUvKind;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out float vKind;
out vec4 vColor;
void main() {
    vUv = aUvKind.xy;
    vKind = aUvKind.z;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* kEffectFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in float vKind;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vUv);
    vec4 color = vColor;
    float a;
    if (vKind < 0.5) {
        a = 1.0 - smoothstep(0.0, 1.0, r);
        a *= a;
    } else if (vKind < 1.5) {
        a = 1.0 - smoothstep(0.3, 1.0, abs(vUv.y));
    } else if (vKind < 2.5) {
        // A hot core with four short rays, like a flash seen head on.
        float rays = max(0.0, 1.0 - abs(vUv.x * vUv.y) * 12.0) * (1.0 - r);
        a = clamp(pow(max(1.0 - r, 0.0), 1.5) + rays, 0.0, 1.0);
        color.rgb = mix(color.rgb, vec3(1.0), smoothstep(0.5, 0.0, r));
    } else if (vKind < 3.5) {
        a = step(abs(vUv.x), 0.9) * step(abs(vUv.y), 0.9);
        color.rgb *= 0.75 + 0.35 * (1.0 - abs(vUv.y));
    } else if (vKind < 4.5) {
        // A dark hole with a lighter ring of crushed surface around it.
        a = 1.0 - smoothstep(0.75, 1.0, r);
        color.rgb = mix(color.rgb, vec3(0.45, 0.42, 0.38), smoothstep(0.25, 0.6, r));
        a *= mix(1.0, 0.55, smoothstep(0.3, 0.6, r));
    } else if (vKind < 5.5) {
        a = (1.0 - smoothstep(0.2, 1.0, r)) * 0.85;
    } else {
        float blot = 0.75 + 0.25 * sin(atan(vUv.y, vUv.x) * 7.0);
        a = 1.0 - smoothstep(0.5 * blot, 0.95 * blot, r);
    }
    fragColor = vec4(color.rgb, color.a * a);
}
)";

}  // namespace skirmish::platform::shaders

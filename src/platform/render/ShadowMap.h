#pragma once
// The sun's shadow map: one depth texture drawn from the light each frame, covering a square
// around where the main camera looks. Texel-snapped, so shadows do not crawl as the view moves.
#include <GLES3/gl3.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace skirmish::platform {

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // False (and no shadows) when the driver lacks depth textures for framebuffers.
    bool Create(int size);
    bool Ready() const { return m_framebuffer != 0; }
    int Size() const { return m_size; }
    GLuint Texture() const { return m_texture; }

    // World to the light's clip space for a square of `radius` metres around `focus`.
    static glm::mat4 Fit(const glm::vec3& lightDirection, const glm::vec3& focus, float radius, int size);
    // Binds the map as the target and clears it; the caller draws the casters.
    void Begin() const;

private:
    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    int m_size = 0;
};

}  // namespace skirmish::platform

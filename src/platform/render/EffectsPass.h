#pragma once
// Draws what the effects keep on the CPU (decals, particles, line strips) for one camera, as
// camera-facing cards streamed into one buffer each frame: marks first, then blended puffs,
// then everything that adds light. Depth-tested against the world, never written to depth.
#include "platform/render/GpuMesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace skirmish::platform {

class Camera;
class Decals;
class RenderRegistry;

struct EffectVertex {
    glm::vec3 position;
    glm::vec3 uvKind;  // card coordinates in [-1, 1] and the shape drawn inside it
    glm::vec4 color;
};

// The cards of one frame, built without GL so tests can count them.
struct EffectBatch {
    std::vector<EffectVertex> marks;     // alpha blended, pulled towards the camera
    std::vector<EffectVertex> blended;   // alpha blended
    std::vector<EffectVertex> additive;  // added to what is behind
    std::size_t Cards() const { return (marks.size() + blended.size() + additive.size()) / 6; }
};

// Fills `batch` with what `camera` sees of the registry's effects and the decal pool.
// `screenHeight` in pixels keeps far streaks at least a pixel and a half wide.
void BuildEffectBatch(const Camera& camera, const RenderRegistry& registry, const Decals* decals,
                      int screenHeight, EffectBatch& batch);

class EffectsPass {
public:
    EffectsPass();
    ~EffectsPass();
    EffectsPass(const EffectsPass&) = delete;
    EffectsPass& operator=(const EffectsPass&) = delete;

    bool Ready() const { return m_program.Id() != 0; }
    // Draws the batch; returns the draw calls made.
    int Draw(const EffectBatch& batch, const glm::mat4& viewProj);

private:
    void Stream(const std::vector<EffectVertex>& vertices);

    ShaderProgram m_program;
    GLint m_viewProj = -1;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
};

}  // namespace skirmish::platform

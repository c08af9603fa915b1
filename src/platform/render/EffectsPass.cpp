/*
 * Turns decals, particles and line strips into world-space triangles, then draws them with one
 * shader. BuildEffectBatch does the CPU half: it filters by the camera's layers and sorts each
 * card into one of three lists by how it blends. EffectsPass::Draw then uploads and draws each
 * list that has content, in a fixed order, through one shared vertex buffer. The number in
 * uvKind.z tells the fragment shader which shape to draw, so it must agree with the values used
 * here.
 */
#include "platform/render/EffectsPass.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Decals.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Shaders.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace skirmish::platform {
namespace {

// Shape numbers passed in uvKind.z. Decals continue from 4, so a new shape here must not take 4 to
// 6.
constexpr float kSoft = 0.0f, kStreak = 1.0f, kFlash = 2.0f, kShell = 3.0f;
constexpr float kMinLinePixels = 1.5f;

// A card around `center` spanning ±axisX and ±axisY, as two triangles.
void AddCard(std::vector<EffectVertex>& out, const glm::vec3& center, const glm::vec3& axisX,
             const glm::vec3& axisY, const glm::vec4& color, float kind) {
    const EffectVertex a{center - axisX - axisY, {-1, -1, kind}, color};
    const EffectVertex b{center + axisX - axisY, {1, -1, kind}, color};
    const EffectVertex c{center + axisX + axisY, {1, 1, kind}, color};
    const EffectVertex d{center - axisX + axisY, {-1, 1, kind}, color};
    // Six vertices per card, two triangles sharing the a-c diagonal; EffectBatch::Cards divides by
    // this six.
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Any unit vector across `direction`, for cards that must not face the camera.
glm::vec3 Across(const glm::vec3& direction) {
    // The helper must not be parallel to `direction`, or the cross product vanishes and
    // normalizing it gives NaN. A floor normal (0, 1, 0) therefore switches to the X axis.
    const glm::vec3 helper = std::abs(direction.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(helper, direction));
}

void AddDecals(const Decals& decals, EffectBatch& batch) {
    for (const Decal& decal : decals.Live()) {
        const float opacity = decals.Opacity(decal);
        if (opacity <= 0.0f) continue;
        const glm::vec3 t = Across(decal.normal);
        const glm::vec3 b = glm::cross(decal.normal, t);
        const float c = std::cos(decal.rotation), s = std::sin(decal.rotation);
        const float half = decal.size * 0.5f;
        // Turns the two surface axes by the mark's own rotation. AddCard spans both ways from the
        // center, hence half the size.
        const glm::vec3 x = (t * c + b * s) * half, y = (b * c - t * s) * half;
        glm::vec4 color = decal.color;
        color.a *= opacity;
        // Follows the order of DecalKind: BulletHole is 4, Scorch 5, Blood 6. Reordering that enum
        // changes which shape is drawn.
        const float kind = 4.0f + static_cast<float>(decal.kind);
        // Lifted off the surface a little so it never fights the wall for depth.
        AddCard(batch.marks, decal.position + decal.normal * 0.01f, x, y, color, kind);
    }
}

void AddParticles(const ParticleSystem& system, const glm::vec3& eye, const glm::vec3& right,
                  const glm::vec3& up, EffectBatch& batch) {
    std::vector<EffectVertex>& out = system.blend == ParticleBlend::Additive ? batch.additive : batch.blended;
    const auto& particles = system.Particles();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& particle = particles[i];
        const glm::vec3 center = system.WorldPosition(particle);
        const float half = system.SizeAt(particle) * 0.5f;
        const glm::vec4 color = system.ColorAt(particle);
        // Cards too faint or too small to show would only cost vertices.
        if (color.a <= 0.002f || half <= 0.0f) continue;
        switch (system.shape) {
            case ParticleShape::Soft:
                AddCard(out, center, right * half, up * half, color, kSoft);
                break;
            case ParticleShape::Flash: {
                // Each flash card turned its own way, so three of them make a ragged star.
                const float angle = static_cast<float>(i) * 2.1f;
                // 2.1 radians is about 120 degrees, so particles 0, 1 and 2 point at roughly 0,
                // 120 and 240 degrees. Both axes stay in the camera plane, so the card still faces
                // the viewer.
                const glm::vec3 x = right * std::cos(angle) + up * std::sin(angle);
                const glm::vec3 y = up * std::cos(angle) - right * std::sin(angle);
                AddCard(out, center, x * half, y * half, color, kFlash);
                break;
            }
            case ParticleShape::Spark: {
                const glm::vec3 velocity = system.WorldVelocity(particle);
                const float speed = glm::length(velocity);
                // A spark almost at rest has no usable direction, so it stands along the camera's
                // up axis.
                const glm::vec3 along = speed > 1e-3f ? velocity / speed : up;
                // Perpendicular to both the flight path and the line to the eye, which shows the
                // streak at its broadest. When the spark flies straight at or away from the eye
                // this vanishes, and the camera's right axis stands in.
                glm::vec3 side = glm::cross(along, eye - center);
                const float sideLength = glm::length(side);
                side = sideLength > 1e-5f ? side / sideLength : right;
                // Streaks stretch with speed, as a fast spark smears across one frame.
                AddCard(out, center, along * (half + speed * 0.012f), side * half, color, kStreak);
                break;
            }
            case ParticleShape::Shell: {
                // Tumbles at 18 radians per second of age; the index offsets the angle so shells
                // thrown out together do not turn in step.
                const float spin = particle.age * 18.0f + static_cast<float>(i);
                const glm::vec3 axis = right * std::cos(spin) + up * std::sin(spin);
                const glm::vec3 across = up * std::cos(spin) - right * std::sin(spin);
                // About two and a half times as long as wide (1.4 to 0.55).
                AddCard(out, center, axis * half * 1.4f, across * half * 0.55f, color, kShell);
                break;
            }
        }
    }
}

// A ribbon per segment, turned to face the eye. `pixelSize` is a pixel's width one metre from
// the eye: a tracer far away is still a visible line, as a bright streak would be.
void AddLine(const LineDrawable& line, const glm::vec3& eye, float pixelSize, std::vector<LinePoint>& scratch,
             EffectBatch& batch) {
    // The caller's buffer is reused between lines to avoid an allocation for each one.
    scratch.clear();
    line.CollectPoints(scratch);
    std::vector<EffectVertex>& out = line.additive ? batch.additive : batch.blended;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty strip. Fewer than
    // two points draw nothing.
    for (std::size_t i = 0; i + 1 < scratch.size(); ++i) {
        const LinePoint& a = scratch[i];
        const LinePoint& b = scratch[i + 1];
        glm::vec3 side = glm::cross(b.position - a.position, eye - (a.position + b.position) * 0.5f);
        const float length = glm::length(side);
        // Zero when both points coincide or the segment points straight at the eye; dividing by it
        // would give NaN.
        if (length < 1e-6f) continue;
        side /= length;
        auto halfWidth = [&](const LinePoint& p) {
            // At 60 degrees and 1080 pixels, pixelSize is about 0.00107, so a point 100 units away
            // is at least 0.16 wide even if its own width is 0.02.
            return std::max(p.width, kMinLinePixels * pixelSize * glm::distance(p.position, eye)) * 0.5f;
        };
        // Each end gets its own width, so a segment can taper and the minimum grows with distance
        // along it.
        const glm::vec3 sa = side * halfWidth(a), sb = side * halfWidth(b);
        const EffectVertex v0{a.position - sa, {-1, -1, kStreak}, a.color};
        const EffectVertex v1{b.position - sb, {1, -1, kStreak}, b.color};
        const EffectVertex v2{b.position + sb, {1, 1, kStreak}, b.color};
        const EffectVertex v3{a.position + sa, {-1, 1, kStreak}, a.color};
        out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
}

}  // namespace

void BuildEffectBatch(const Camera& camera, const RenderRegistry& registry, const Decals* decals,
                      int screenHeight, EffectBatch& batch) {
    // Clearing keeps the vectors' capacity, so a batch reused from frame to frame soon stops
    // allocating.
    batch.marks.clear();
    batch.blended.clear();
    batch.additive.clear();
    const Transform& view = camera.GetTransform();
    const glm::vec3 eye = view.Position(), right = view.Right(), up = view.Up();
    // Marks lie on the world, which the weapon camera does not draw.
    if (decals && camera.Sees(0)) AddDecals(*decals, batch);
    // Far emitters first, so nearer puffs blend over them.
    std::vector<const ParticleSystem*> systems;
    for (const ParticleSystem* system : registry.particles) {
        // Empty systems are dropped before the sort, and a system's layer decides for all its
        // particles.
        if (!system->Particles().empty() && camera.Sees(system->Object().Layer())) systems.push_back(system);
    }
    std::sort(systems.begin(), systems.end(), [&](const ParticleSystem* a, const ParticleSystem* b) {
        // Sorted by emitter position, not by particle: particles within one system keep their
        // stored order.
        return glm::distance(a->GetTransform().Position(), eye) >
               glm::distance(b->GetTransform().Position(), eye);
    });
    for (const ParticleSystem* system : systems) AddParticles(*system, eye, right, up, batch);
    // Height of the view one unit ahead divided by its pixel rows. The max avoids a division by
    // zero for a window without height.
    const float pixelSize = 2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f) /
                            static_cast<float>(std::max(screenHeight, 1));
    std::vector<LinePoint> scratch;
    for (const LineDrawable* line : registry.lines) {
        if (camera.Sees(line->Object().Layer())) AddLine(*line, eye, pixelSize, scratch, batch);
    }
}

// Needs a current GL context. If the shader fails to build, the program id stays 0, Ready() is
// false and Draw does nothing, while the buffer names stay 0 for the destructor.
EffectsPass::EffectsPass() {
    auto program = ShaderProgram::Build(shaders::kEffectVertex, shaders::kEffectFragment);
    if (!program) {
        LogError("The effects shader does not build, no particles will show: {}", program.Error().message);
        return;
    }
    m_program = std::move(program.Value());
    m_viewProj = m_program.Uniform("uViewProj");
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    // Must be bound before the attribute pointers are set, since each pointer records the buffer
    // bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const auto stride = static_cast<GLsizei>(sizeof(EffectVertex));
    // Locations 0, 1 and 2 are position, uvKind and color; the vertex shader has to declare the
    // same ones.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, uvKind)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(EffectVertex, color)));
    glBindVertexArray(0);
}

EffectsPass::~EffectsPass() {
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

void EffectsPass::Stream(const std::vector<EffectVertex>& vertices) {
    // Expects Draw to have bound the vertex array and buffer. Giving the whole buffer new storage
    // each time lets the driver avoid waiting for the previous draw that still reads the old
    // contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
}

int EffectsPass::Draw(const EffectBatch& batch, const glm::mat4& viewProj) {
    if (!Ready() || batch.Cards() == 0) return 0;
    glUseProgram(m_program.Id());
    glUniformMatrix4fv(m_viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glBindVertexArray(m_vao);
    // The vertex array does not remember the GL_ARRAY_BUFFER binding, and Stream's upload goes to
    // whatever is bound there.
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glEnable(GL_DEPTH_TEST);
    // Cards are hidden by the world but leave no depth, so overlapping transparent cards do not
    // cut each other out.
    glDepthMask(GL_FALSE);
    // A card's winding depends on its axes, so either side may face the camera.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    int calls = 0;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!batch.marks.empty()) {
        // Pulled towards the camera in depth as well, for walls seen at a grazing angle.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        Stream(batch.marks);
        glDisable(GL_POLYGON_OFFSET_FILL);
        ++calls;
    }
    if (!batch.blended.empty()) {
        Stream(batch.blended);
        ++calls;
    }
    if (!batch.additive.empty()) {
        // Keeps the background in full and adds the color scaled by its alpha. Since adding does
        // not depend on order, this list needs no sorting.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        Stream(batch.additive);
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Must be turned back on: with depth writes off, even a later glClear of the depth buffer has
    // no effect.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    return calls;
}

}  // namespace skirmish::platform

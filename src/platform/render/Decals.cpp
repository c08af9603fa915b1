#include "platform/render/Decals.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>

namespace skirmish::platform {

// Marks placed before the first frame belong to the scene that is there now.
Decals::Decals(Runtime& runtime) : m_runtime(runtime), m_sceneName(runtime.GetScene().Name()) {}

Decals& Decals::Of(Runtime& runtime) {
    return runtime.System<Decals>();
}

int Decals::Add(const glm::vec3& position, const glm::vec3& normal, float size, DecalKind kind,
                glm::vec4 color) {
    const float length = glm::length(normal);
    Decal decal;
    decal.position = position;
    // A degenerate normal (a ray that hit nothing sensible) still gives a mark that faces up.
    decal.normal = length > 1e-5f ? normal / length : glm::vec3(0.0f, 1.0f, 0.0f);
    decal.size = std::clamp(size, 0.01f, 10.0f);
    decal.rotation = m_runtime.Rand().Range(0.0f, glm::two_pi<float>());
    decal.color = color;
    decal.kind = kind;
    if (static_cast<int>(m_decals.size()) < m_capacity) {
        m_decals.push_back(decal);
        return static_cast<int>(m_decals.size()) - 1;
    }
    // The oldest mark makes room; ages only grow, so it is the one with the largest age.
    const auto oldest = std::max_element(m_decals.begin(), m_decals.end(),
                                         [](const Decal& a, const Decal& b) { return a.age < b.age; });
    *oldest = decal;
    return static_cast<int>(oldest - m_decals.begin());
}

void Decals::SetCapacity(int capacity) {
    m_capacity = std::clamp(capacity, 1, kMaxCapacity);
    if (static_cast<int>(m_decals.size()) <= m_capacity) return;
    // Keep the newest.
    std::sort(m_decals.begin(), m_decals.end(), [](const Decal& a, const Decal& b) { return a.age < b.age; });
    m_decals.resize(static_cast<std::size_t>(m_capacity));
}

void Decals::SetLifetime(float lifetime, float fadeTime) {
    m_lifetime = std::max(lifetime, 0.01f);
    m_fadeTime = std::clamp(fadeTime, 0.0f, m_lifetime);
}

float Decals::Opacity(const Decal& decal) const {
    const float left = m_lifetime - decal.age;
    if (m_fadeTime <= 0.0f) return left > 0.0f ? 1.0f : 0.0f;
    return std::clamp(left / m_fadeTime, 0.0f, 1.0f);
}

void Decals::Advance(float dt) {
    for (Decal& decal : m_decals) decal.age += dt;
    std::erase_if(m_decals, [this](const Decal& decal) { return decal.age >= m_lifetime; });
}

void Decals::OnStage(TickStage stage, float dt) {
    if (stage != TickStage::AfterFrame) return;
    const std::string& scene = m_runtime.GetScene().Name();
    if (scene != m_sceneName) {
        m_decals.clear();
        m_sceneName = scene;
    }
    Advance(dt);
}

}  // namespace skirmish::platform

#pragma once
// Marks left on surfaces (bullet holes, scorch, blood): a fixed pool per runtime. A mark fades
// out over the end of its life, and when the pool is full the oldest is reused, so a long
// firefight never grows the frame. Kept headless; the renderer draws what is live.
#include "platform/core/RuntimeSystem.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace skirmish::platform {

class Runtime;

enum class DecalKind { BulletHole, Scorch, Blood };

struct Decal {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    float size = 0.12f;
    float rotation = 0.0f;  // radians around the normal, so neighbouring holes differ
    glm::vec4 color{0.05f, 0.05f, 0.05f, 0.9f};
    DecalKind kind = DecalKind::BulletHole;
    float age = 0.0f;
};

class Decals : public RuntimeSystem {
public:
    static constexpr int kMaxCapacity = 1024;

    explicit Decals(Runtime& runtime);
    static Decals& Of(Runtime& runtime);

    // Places a mark; reuses the oldest one when the pool is full. Returns its slot.
    int Add(const glm::vec3& position, const glm::vec3& normal, float size,
            DecalKind kind = DecalKind::BulletHole, glm::vec4 color = glm::vec4(0.05f, 0.05f, 0.05f, 0.9f));
    void SetCapacity(int capacity);
    int Capacity() const { return m_capacity; }
    void SetLifetime(float lifetime, float fadeTime);
    float Lifetime() const { return m_lifetime; }

    const std::vector<Decal>& Live() const { return m_decals; }
    // 1 while fresh, falling to 0 over the last fade seconds.
    float Opacity(const Decal& decal) const;
    void Advance(float dt);
    void Clear() { m_decals.clear(); }

    // Ages marks once per frame; a new scene starts clean.
    void OnStage(TickStage stage, float dt) override;

private:
    Runtime& m_runtime;
    std::vector<Decal> m_decals;
    int m_capacity = 64;
    float m_lifetime = 30.0f;
    float m_fadeTime = 5.0f;
    std::string m_sceneName;
};

}  // namespace skirmish::platform

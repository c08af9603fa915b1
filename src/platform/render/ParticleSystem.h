#pragma once
// A particle emitter whose state lives on the CPU, so a headless client ages the same particles
// the window draws: continuous emission and timed bursts, per-particle lifetime, speed, size and
// colour over life, gravity and drag, in world or local space, with a hard bound on the count.
#include "platform/core/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace skirmish::platform {

enum class SimulationSpace { Local, World };
// How a particle is drawn: a soft round puff, a streak along its velocity, a hard-edged flash
// card, or a small brass cylinder seen side on.
enum class ParticleShape { Soft, Spark, Flash, Shell };
enum class ParticleBlend { Alpha, Additive };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 0;
};

struct Particle {
    glm::vec3 position{0.0f};  // in the system's space
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float sizeScale = 1.0f;  // per-particle variation of the size curve
    float Life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
};

class ParticleSystem : public Component {
public:
    // No emitter keeps more than this, whatever its content file asks for.
    static constexpr int kMaxParticlesCap = 2000;

    float duration = 1.0f;  // length of one cycle; bursts are timed within it
    bool looping = true;
    bool playOnAwake = true;
    bool destroyWhenDone = false;  // a one-shot effect removes its object once it and its children die out
    float rateOverTime = 10.0f;    // particles per second while playing
    std::vector<ParticleBurst> bursts;
    glm::vec2 lifetime{1.0f, 1.0f};  // random between min and max
    glm::vec2 speed{1.0f, 1.0f};
    float coneAngle = 25.0f;  // spread around the object's forward, degrees (180: every way)
    float shapeRadius = 0.0f;
    glm::vec2 size{0.2f, 0.2f};  // at birth and at death
    float sizeVariation = 0.0f;  // 0.3: each particle 70 % to 130 % of the curve
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 0.0f;  // multiple of the world's 9.81 m/s² downwards
    float drag = 0.0f;     // fraction of the speed lost per second
    SimulationSpace space = SimulationSpace::World;
    ParticleShape shape = ParticleShape::Soft;
    ParticleBlend blend = ParticleBlend::Alpha;

    void ReadFields(FieldReader& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    // Ends emission; live particles finish their lives unless `clear` drops them now.
    void Stop(bool clear = false);
    bool IsPlaying() const { return m_playing; }
    // Playing, or still showing particles from before it stopped.
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    void Emit(int count);
    void SetMaxParticles(int count);
    int MaxParticles() const { return m_maxParticles; }
    // Advances the emitter by dt seconds (the frame hook calls it with the frame's time).
    void Simulate(float dt);

    const std::vector<Particle>& Particles() const { return m_particles; }
    glm::vec3 WorldPosition(const Particle& particle) const;
    glm::vec3 WorldVelocity(const Particle& particle) const;
    float SizeAt(const Particle& particle) const;
    glm::vec4 ColorAt(const Particle& particle) const;

private:
    void EmitOne();
    void EmitForTime(float from, float to);

    std::vector<Particle> m_particles;
    int m_maxParticles = 100;
    bool m_playing = false;
    bool m_startPending = false;
    float m_cycleTime = 0.0f;
    float m_emitDebt = 0.0f;  // fractional particles owed by the rate
};

}  // namespace skirmish::platform

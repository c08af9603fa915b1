/*
 * Emits, ages and removes particles on the CPU, and gives their place, speed, size and colour for
 * drawing. Play starts a cycle, and Simulate, called from Update, first moves and removes the
 * particles already there and then walks through the cycle, sending bursts and the steady rate
 * through Emit, which holds the count bound. Stop ends emission, but Simulate goes on ageing what
 * is left. Positions and velocities are stored in the space chosen by `space`, so changing it
 * while particles live would make WorldPosition and WorldVelocity misread them.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderRegistry.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kMaxRate = 1.0e5f;  // particles per second

// Lets a range be given in either order.
glm::vec2 Ordered(glm::vec2 range) {
    return {std::min(range.x, range.y), std::max(range.x, range.y)};
}

// A direction inside a cone of the given half angle around +Z, evenly spread over its cap.
// Whether any emitter below this object (its children's, their children's) still shows something.
bool ChildrenAlive(const Transform& transform) {
    for (const Transform* child : transform.Children()) {
        const auto* system = child->Object().GetComponent<ParticleSystem>();
        if (system && system->IsAlive()) return true;
        if (ChildrenAlive(*child)) return true;
    }
    return false;
}

glm::vec3 ConeDirection(Random& random, float halfAngleDegrees) {
    // The area of a sphere between two heights grows with their difference alone, so an even pick
    // of z spreads directions evenly over the cap. A half angle of 60 draws z from 0.5 to 1, 180
    // from -1 to 1, and 0 gives straight ahead.
    const float cosMax = std::cos(glm::radians(std::clamp(halfAngleDegrees, 0.0f, 180.0f)));
    const float z = random.Range(cosMax, 1.0f);
    const float around = random.Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(around), r * std::sin(around), z};
}

}  // namespace

void ParticleSystem::ReadFields(FieldReader& fields) {
    fields.Read("duration", duration);
    fields.Read("looping", looping);
    fields.Read("playOnAwake", playOnAwake);
    fields.Read("destroyWhenDone", destroyWhenDone);
    fields.Read("rateOverTime", rateOverTime);
    fields.Read("lifetime", lifetime);
    fields.Read("speed", speed);
    fields.Read("coneAngle", coneAngle);
    fields.Read("shapeRadius", shapeRadius);
    fields.Read("size", size);
    fields.Read("sizeVariation", sizeVariation);
    fields.Read("startColor", startColor);
    fields.Read("endColor", endColor);
    fields.Read("gravity", gravity);
    fields.Read("drag", drag);
    // The bound is private state, so the value goes through SetMaxParticles, which clamps it: 5000
    // becomes 2000 and 0 becomes 1.
    int max = m_maxParticles;
    fields.Read("maxParticles", max);
    SetMaxParticles(max);
    fields.ReadEnum("space", space, {{"World", SimulationSpace::World}, {"Local", SimulationSpace::Local}});
    fields.ReadEnum("shape", shape,
                    {{"Soft", ParticleShape::Soft},
                     {"Spark", ParticleShape::Spark},
                     {"Flash", ParticleShape::Flash},
                     {"Shell", ParticleShape::Shell}});
    fields.ReadEnum("blend", blend, {{"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive}});
    // [[time, count], ...]: a list of pairs reads best in the effect files.
    if (const nlohmann::json* list = fields.Raw("bursts")) {
        // The old list goes before the new one is checked, so after a bad entry just the pairs
        // ahead of it remain.
        bursts.clear();
        if (!list->is_array()) return fields.Fail("bursts", "expected [[time, count], ...]");
        for (const auto& entry : *list) {
            if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number() ||
                !entry[1].is_number_integer())
                return fields.Fail("bursts",
                                   "expected [time, count] pairs, found " + FieldReader::Describe(entry));
            bursts.push_back({entry[0].get<float>(), std::clamp(entry[1].get<int>(), 0, kMaxParticlesCap)});
        }
        // EmitForTime goes in list order, so when room runs short the earlier bursts get it.
        std::sort(bursts.begin(), bursts.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    }
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).particles, this);
}

void ParticleSystem::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).particles, this);
}

void ParticleSystem::Update() {
    // Runs before the check so that particles dying in this step already count as gone. An emitter
    // that has neither played nor emitted counts as done too, so with destroyWhenDone it must be
    // started before its first Update unless a child is alive.
    Simulate(GetRuntime().DeltaTime());
    // The whole effect goes once every part of it has died out.
    if (destroyWhenDone && !IsAlive() && !IsBeingDestroyed() && !ChildrenAlive(GetTransform()))
        GetScene().Destroy(Object());
}

void ParticleSystem::Play() {
    // A running emitter is not restarted; Stop has to come first. Particles left from an earlier
    // run stay.
    if (m_playing) return;
    m_playing = true;
    m_cycleTime = 0.0f;
    m_emitDebt = 0.0f;
    // Bursts at time zero go out on the next step, from wherever the object stands by then.
    m_startPending = true;
}

void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    if (clear) m_particles.clear();
}

void ParticleSystem::SetMaxParticles(int count) {
    m_maxParticles = std::clamp(count, 1, kMaxParticlesCap);
    // New particles are added at the end, so shrinking drops the youngest.
    if (static_cast<int>(m_particles.size()) > m_maxParticles)
        m_particles.resize(static_cast<std::size_t>(m_maxParticles));
}

void ParticleSystem::Emit(int count) {
    // Works on a stopped emitter too. What does not fit is dropped, not kept for later: with 90
    // alive and a bound of 100, Emit(25) adds 10.
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < m_maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    Random& random = GetRuntime().Rand();
    const glm::vec2 life = Ordered(lifetime), velocity = Ordered(speed);
    const glm::vec3 direction = ConeDirection(random, coneAngle);
    Particle particle;
    particle.position = shapeRadius > 0.0f ? random.InsideUnitSphere() * shapeRadius : glm::vec3(0.0f);
    particle.velocity = direction * random.Range(velocity.x, velocity.y);
    // The floor keeps the divisor in Life() above zero.
    particle.lifetime = std::max(random.Range(life.x, life.y), 0.001f);
    particle.sizeScale = 1.0f + random.Range(-1.0f, 1.0f) * std::clamp(sizeVariation, 0.0f, 1.0f);
    // World particles are placed once, at birth, and stay behind when the object moves; local ones
    // keep following it through WorldPosition.
    if (space == SimulationSpace::World) {
        const Transform& transform = GetTransform();
        particle.position = transform.Position() + transform.Rotation() * particle.position;
        particle.velocity = transform.Rotation() * particle.velocity;
    }
    m_particles.push_back(particle);
}

// Bursts whose time lies in (from, to] of the current cycle.
void ParticleSystem::EmitForTime(float from, float to) {
    for (const ParticleBurst& burst : bursts) {
        // The open start and closed end let neighbouring steps share a border without sending a
        // burst twice. Callers pass -1 as the start to include time 0; a burst timed after the end
        // of the cycle does not go out.
        if (burst.time > from && burst.time <= to) Emit(burst.count);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Bursts at the start of play are born as the step begins and age with it; particles of
    // the rate are born during the step and start at zero.
    if (m_playing && m_startPending) {
        m_startPending = false;
        EmitForTime(-1.0f, 0.0f);
    }
    glm::vec3 fall(0.0f, -kGravity * gravity, 0.0f);
    // WorldPosition turns local particles by the object's rotation, so gravity is turned back
    // first to end up pointing down in the world.
    if (space == SimulationSpace::Local) fall = glm::inverse(GetTransform().Rotation()) * fall;
    // Drag 2 over 0.1 s keeps 0.8 of the velocity; the floor stops a long step from reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& particle : m_particles) {
        particle.age += dt;
        particle.velocity = particle.velocity * keep + fall * dt;
        particle.position += particle.velocity * dt;
    }
    // Done before emission, so the freed places can be filled in this same step.
    std::erase_if(m_particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
    if (!m_playing) return;

    // With a zero duration the loop below would take steps of zero and not end.
    const float cycle = std::max(duration, 0.001f);
    float remaining = dt;
    while (remaining > 0.0f && m_playing) {
        // Splits the frame at the cycle's end: with duration 1, time 0.9 and dt 0.25, it takes
        // 0.1, wraps, then takes 0.15.
        const float step = std::min(remaining, cycle - m_cycleTime);
        const float before = m_cycleTime;
        m_cycleTime += step;
        remaining -= step;
        EmitForTime(before, m_cycleTime);
        // Bounded so the owed count always fits an int, whatever a content file asks for.
        m_emitDebt = std::min(m_emitDebt + std::clamp(rateOverTime, 0.0f, kMaxRate) * step, kMaxRate);
        // Only whole particles go out and the fraction carries over: rate 10 in steps of 0.25 s
        // owes 2.5, emits 2 and keeps 0.5, then emits 3. Particles refused by the bound are paid
        // off as well, so no backlog builds up.
        const int due = static_cast<int>(m_emitDebt);
        m_emitDebt -= static_cast<float>(due);
        Emit(due);
        if (m_cycleTime >= cycle) {
            // Bursts timed exactly at the end have gone out above; the rest of the frame is
            // discarded.
            if (!looping) {
                m_playing = false;
                break;
            }
            m_cycleTime = 0.0f;
            EmitForTime(-1.0f, 0.0f);
        }
    }
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& particle) const {
    if (space == SimulationSpace::World) return particle.position;
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * particle.position;
}

glm::vec3 ParticleSystem::WorldVelocity(const Particle& particle) const {
    if (space == SimulationSpace::World) return particle.velocity;
    return GetTransform().Rotation() * particle.velocity;
}

float ParticleSystem::SizeAt(const Particle& particle) const {
    // Life runs from 0 at birth to 1 at death: sizes 0.2 and 0.6 give 0.4 halfway, before the
    // particle's own scale.
    return glm::mix(size.x, size.y, std::clamp(particle.Life(), 0.0f, 1.0f)) * particle.sizeScale;
}

glm::vec4 ParticleSystem::ColorAt(const Particle& particle) const {
    return glm::mix(startColor, endColor, std::clamp(particle.Life(), 0.0f, 1.0f));
}

}  // namespace skirmish::platform

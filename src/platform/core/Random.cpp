/*
 * Turns the output of one shared engine into ranged numbers and random points. Each draw advances
 * that engine, so an extra call changes the results of the calls after it.
 */
#include "platform/core/Random.h"

#include <glm/geometric.hpp>

namespace skirmish::platform {

float Random::Value() {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(m_engine);
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(m_engine);
}

glm::vec3 Random::OnUnitSphere() {
    // Rejection sampling keeps the direction uniform.
    for (;;) {
        glm::vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        float len2 = glm::dot(v, v);
        // The lower bound avoids dividing by a length near zero.
        if (len2 > 1e-6f && len2 <= 1.0f) return v / std::sqrt(len2);
    }
}

glm::vec3 Random::InsideUnitSphere() {
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: 0.125
    // gives radius 0.5.
    return OnUnitSphere() * std::cbrt(Value());
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

}  // namespace skirmish::platform

#pragma once
// Seeded random numbers, one generator per runtime so runs repeat.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <random>

namespace skirmish::platform {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : m_engine(seed) {}

    void Seed(std::uint64_t seed) { m_engine.seed(seed); }
    float Value();                         // [0, 1]
    float Range(float min, float max);     // [min, max]
    int Range(int min, int maxExclusive);  // [min, maxExclusive); min when the range is empty
    glm::vec3 InsideUnitSphere();
    glm::vec3 OnUnitSphere();
    glm::vec2 InsideUnitCircle();
    std::uint32_t Next() { return static_cast<std::uint32_t>(m_engine()); }

private:
    std::mt19937_64 m_engine;
};

}  // namespace skirmish::platform

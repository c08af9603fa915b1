// Where the sun's shadow map looks, checked without a window.
#include "platform/render/ShadowMap.h"

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

namespace skirmish::platform {
namespace {

glm::vec3 Project(const glm::mat4& viewProj, const glm::vec3& point) {
    const glm::vec4 clip = viewProj * glm::vec4(point, 1.0f);
    return glm::vec3(clip) / clip.w;
}

TEST(ShadowMap, TheFocusSitsInTheMapAndSmallStepsDoNotMoveIt) {
    struct Case {
        const char* name;
        glm::vec3 light;
    };
    const Case cases[] = {{"slanting sun", {0.3f, -1.0f, 0.4f}}, {"straight down", {0.0f, -1.0f, 0.0f}}};
    const float radius = 40.0f;
    const int size = 1024;
    for (const Case& c : cases) {
        const glm::vec3 focus(12.0f, 3.0f, -7.0f);
        const glm::mat4 fit = ShadowMap::Fit(c.light, focus, radius, size);
        const glm::vec3 at = Project(fit, focus);
        EXPECT_LT(std::abs(at.x), 0.01f) << c.name;
        EXPECT_LT(std::abs(at.y), 0.01f) << c.name;
        EXPECT_GT(at.z, -1.0f) << c.name << ": the focus is inside the depth range";
        EXPECT_LT(at.z, 1.0f) << c.name;
        // What lies 35 m off still lands on the map.
        EXPECT_LT(std::abs(Project(fit, focus + glm::vec3(35.0f, 0.0f, 0.0f)).x), 1.0f) << c.name;
        // A tenth of a texel's walk leaves the map where it was, or moves it by whole texels.
        const float texel = 2.0f * radius / static_cast<float>(size);
        const glm::mat4 moved =
            ShadowMap::Fit(c.light, focus + glm::vec3(texel * 0.1f, 0.0f, 0.0f), radius, size);
        const glm::vec3 point(5.0f, 0.0f, 5.0f);
        const float shift =
            (Project(moved, point).x - Project(fit, point).x) * 0.5f * static_cast<float>(size);
        EXPECT_NEAR(shift, std::round(shift), 0.05f) << c.name << ": shadows would crawl";
    }
}

}  // namespace
}  // namespace skirmish::platform

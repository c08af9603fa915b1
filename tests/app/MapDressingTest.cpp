// A shipped map, authored as colliders, gets a look: surfaces by tag, a ladder up each climb,
// a glowing plate on each jump pad; dressing again changes nothing.
#include "MapDressing.h"
#include "match/GameComponents.h"
#include "platform/core/Content.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "player/WalkScene.h"
#include "player/kx_JumpPlatform.h"
#include "player/kx_Ladder.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace skirmish::testing {
namespace {

using namespace platform;

// The parameter is the name of the map's scene. Each map gets a fixture of its own, so nothing
// dressed in one run is left for the next.
class MapDressingTest : public ::testing::TestWithParam<const char*> {
protected:
    TestRuntime rt{AllComponentRegistrars()};
};

TEST_P(MapDressingTest, LaddersAndJumpPadsAreSeenAndBoxesHaveSurfaces) {
    ASSERT_TRUE(EnterPracticeRoom(*rt, GetParam()));
    ASSERT_TRUE(rt->Content().LoadScene(GetParam()).Ok());
    app::MapDressing dressing(*rt);
    // Must be above zero, or the zero expected from the second call at the end would prove
    // nothing.
    ASSERT_GT(dressing.Dress(), 0);

    const auto ladders = rt->GetScene().FindObjectsOfType<kx_Ladder>();
    // Without this check a map with no ladders would pass the loop untested; the jump pads are
    // guarded the same way.
    ASSERT_FALSE(ladders.empty());
    for (const kx_Ladder* ladder : ladders) {
        const Transform* model = ladder->GetTransform().Find("LadderModel");
        ASSERT_TRUE(model) << ladder->Object().Name();
        const auto* renderer = model->Object().GetComponent<MeshRenderer>();
        ASSERT_TRUE(renderer && renderer->Mesh());
        float top = 0.0f;
        // Finds the highest vertex in the mesh's own space. Comparing it with PointTop's local
        // height assumes the model sits unshifted and unscaled under the ladder: a PointTop at 4
        // needs a vertex at 4 or higher.
        for (const Vertex& vertex : renderer->Mesh()->vertices) top = std::max(top, vertex.position.y);
        const Transform* pointTop = ladder->GetTransform().Find("PointTop");
        ASSERT_TRUE(pointTop);
        EXPECT_GE(top, pointTop->LocalPosition().y)
            << ladder->Object().Name() << " reaches the top of its climb";
    }
    const auto pads = rt->GetScene().FindObjectsOfType<kx_JumpPlatform>();
    ASSERT_FALSE(pads.empty());
    for (const kx_JumpPlatform* pad : pads) {
        const Transform* glow = pad->GetTransform().Find("PadModel/Glow");
        ASSERT_TRUE(glow) << pad->Object().Name();
        EXPECT_EQ(glow->Object().GetComponent<MeshRenderer>()->material, SurfaceMaterial::Glow);
        EXPECT_TRUE(glow->Object().GetComponent<ParticleSystem>()->IsPlaying());
    }
    int textured = 0;
    // Each match adds one, so at least six renderers must carry one of these three materials;
    // glowing plates do not count.
    for (const MeshRenderer* renderer : rt->GetScene().FindObjectsOfType<MeshRenderer>())
        textured += renderer->material == SurfaceMaterial::Concrete ||
                    renderer->material == SurfaceMaterial::Wood ||
                    renderer->material == SurfaceMaterial::Metal;
    EXPECT_GT(textured, 5);
    EXPECT_EQ(dressing.Dress(), 0) << "a dressed map is left as it is";
}

// A map added here must contain at least one ladder and one jump pad.
INSTANTIATE_TEST_SUITE_P(ShippedMaps, MapDressingTest, ::testing::Values("Outpost", "Ridge"));

}  // namespace
}  // namespace skirmish::testing

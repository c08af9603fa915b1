// Pixel checks of the sun's shadows, the surfaces, the sky's sun and the effects pass under
// the offscreen driver.
#include "RenderTestScene.h"

#include "platform/render/Decals.h"
#include "platform/render/Effects.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Tracer.h"

namespace skirmish::testing {
namespace {

using namespace platform;

struct LookFixture : RenderFixture {
    void SetUp() override {
        RenderFixture::SetUp();
        auto& settings = rt->runtime.GetScene().CreateObject("Settings").AddComponent<RenderSettings>();
        settings.fogMode = FogMode::Off;
        settings.skyColor = {0, 0, 0, 1};
        sun = &rt->runtime.GetScene().CreateObject("Sun").AddComponent<DirectionalLight>();
        // Straight down, so a shape's shadow lies right under it.
        sun->GetTransform().SetEulerAngles({90, 0, 0});
    }
    MeshRenderer& Box(const glm::vec3& at, const glm::vec3& size, const glm::vec4& color,
                      SurfaceMaterial material = SurfaceMaterial::Plain) {
        return AddShape(*rt, MeshShape::Box, at, color, size, material);
    }
    static int Brightness(const RgbaImage& image, int x, int y) {
        const auto p = image.Pixel(x, y);
        return p[0] + p[1] + p[2];
    }
    DirectionalLight* sun = nullptr;
};

TEST_F(LookFixture, AShapeCastsItsShadowOnTheGround) {
    auto& camera = AddCamera({0, 10, 0});
    camera.GetTransform().SetEulerAngles({90, 0, 0});  // looking straight down
    Box({0, 0, 0}, {20, 0.2f, 20}, {0.8f, 0.8f, 0.8f, 1});
    auto& roof = Box({0, 3, 0}, {2, 0.2f, 2}, {0.8f, 0.8f, 0.8f, 1});
    roof.Object().GetTransform().SetPosition({0, 3, -3});  // to one side, its shadow beside the view centre
    const auto image = Frame();
    EXPECT_GT(renderer->LastFrame().shadowCasters, 0);
    // The roof hides the spot under it from the camera too; compare ground beside its shadow.
    roof.castShadows = false;
    const auto unshadowed = Frame();
    // The shadow covers z -4..-2 on the ground, seen from 10 m above below the view centre; the
    // roof, 3 m nearer the camera, hides the part of it farther than z = -2.7.
    const int shadowY = 120 + 50;
    EXPECT_LT(Brightness(image, 160, shadowY) + 60, Brightness(unshadowed, 160, shadowY))
        << "ground in the roof's shadow is darker while the roof casts";
    EXPECT_NEAR(Brightness(image, 20, 20), Brightness(unshadowed, 20, 20), 6) << "open ground is unchanged";
}

TEST_F(LookFixture, TexturedSurfacesShowGrainAPlainOneDoesNot) {
    auto& camera = AddCamera({0, 0, 0});
    camera.clearFlags = CameraClear::SolidColor;
    struct Case {
        SurfaceMaterial material;
        bool textured;
    };
    const Case cases[] = {{SurfaceMaterial::Plain, false},
                          {SurfaceMaterial::Wood, true},
                          {SurfaceMaterial::Concrete, true},
                          {SurfaceMaterial::Metal, true}};
    for (const Case& c : cases) {
        auto& wall = Box({0, 0, 3}, {8, 8, 0.2f}, {0.7f, 0.7f, 0.7f, 1}, c.material);
        const auto image = Frame();
        int lo = 765, hi = 0;
        for (int x = 100; x < 220; x += 3) {
            const int b = Brightness(image, x, 120 + (x % 7));
            lo = std::min(lo, b);
            hi = std::max(hi, b);
        }
        if (c.textured) {
            EXPECT_GT(hi - lo, 12) << static_cast<int>(c.material);
        } else {
            EXPECT_LE(hi - lo, 6) << static_cast<int>(c.material);
        }
        rt->runtime.GetScene().DestroyImmediate(wall.Object());
    }
}

TEST_F(LookFixture, TheSkyShowsTheSunWhereTheLightComesFrom) {
    sun->GetTransform().SetEulerAngles({30, 0, 0});  // shining forward and down: the sun is behind, up
    auto& camera = AddCamera({0, 0, 0});
    camera.GetTransform().SetEulerAngles({-30, 180, 0});
    const int atSun = Brightness(Frame(), 160, 120);
    camera.GetTransform().SetEulerAngles({-30, 0, 0});
    const int away = Brightness(Frame(), 160, 120);
    EXPECT_GT(atSun, 600) << "the disc is near white";
    EXPECT_LT(away, atSun - 300);
}

TEST_F(LookFixture, ParticlesTracersAndMarksAreDrawnAndGo) {
    auto& camera = AddCamera({0, 0, 0});
    camera.clearFlags = CameraClear::SolidColor;
    camera.backgroundColor = {0, 0, 0, 1};
    // A flash in front of the camera lights the middle of the frame while it lives.
    Handle<SceneObject> flash = PlayEffect(rt->runtime, "FX_MuzzleFlash", {0, 0, 3});
    ASSERT_TRUE(flash.Get());
    auto image = Frame();
    EXPECT_GT(Brightness(image, 160, 120), 300);
    EXPECT_GT(renderer->LastFrame().effectCards, 0);
    rt->RunFor(1.5f);
    EXPECT_LT(Brightness(Frame(), 160, 120), 30) << "gone once it died out";

    // A streak across the view, left to right at the height of the centre.
    FireTracer(rt->runtime, {-30, 0, 20}, {30, 0, 20});
    int litColumns = 0;
    for (int frame = 0; frame < 12; ++frame) {
        image = Frame();
        int lit = 0;
        for (int x = 0; x < 320; x += 4) lit += Brightness(image, x, 120) > 200 ? 1 : 0;
        litColumns = std::max(litColumns, lit);
    }
    EXPECT_GT(litColumns, 3) << "the tracer shows as a bright line";

    // A hole in a lit wall is darker than the wall around it.
    rt->RunFor(0.5f);
    Box({0, 0, 3}, {6, 6, 0.2f}, {0.8f, 0.8f, 0.8f, 1});
    sun->GetTransform().SetEulerAngles({0, 0, 0});  // along +Z, onto the wall's face
    Decals::Of(rt->runtime).Add({0, 0, 2.9f}, {0, 0, -1}, 0.5f);
    image = Frame();
    EXPECT_LT(Brightness(image, 160, 120) + 150, Brightness(image, 100, 120));
}

}  // namespace
}  // namespace skirmish::testing

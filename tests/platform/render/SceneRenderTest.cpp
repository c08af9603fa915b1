// Pixel checks of the world pass under the offscreen driver.
#include "RenderTestScene.h"

#include "platform/core/Layers.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TerrainRenderer.h"

namespace skirmish::testing {
namespace {

using platform::MeshRenderer;
using platform::MeshShape;

constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

struct PlacementCase {
    const char* name;
    glm::vec3 boxPosition;
    int pixelX, pixelY;  // where the box must show, top-left origin of a 320x240 frame
};

// The expected pixels fit a vertical field of view of 60 degrees, where one unit at distance 1
// spans 120 / tan(30), about 208 pixels. A box at x 2, z 6 is then 208 * 2 / 6 = 69 pixels right
// of 160, at 229. At y 1.5 it is 52 pixels above 120, at 68.
TEST_F(RenderFixture, ShapesAppearWhereTheWorldAxesSay) {
    // +X is right, +Y is up, +Z is forward: a box moved along an axis moves on screen that way.
    const PlacementCase cases[] = {
        {"ahead", {0, 0, 5}, 160, 120},
        {"right", {2, 0, 6}, 229, 120},
        {"left", {-2, 0, 6}, 91, 120},
        {"up", {0, 1.5f, 6}, 160, 68},
    };
    auto& camera = AddCamera({0, 0, 0});
    camera.clearFlags = platform::CameraClear::SolidColor;
    camera.backgroundColor = {0, 0, 1, 1};
    for (const auto& c : cases) {
        auto& box = AddShape(*rt, MeshShape::Box, c.boxPosition, kRed, glm::vec3(0.6f));
        const auto image = Frame();
        // Only strong red is asked for, as lighting dims the box's colour. Low blue rules out the
        // background.
        EXPECT_GT(image.Pixel(c.pixelX, c.pixelY)[0], 150) << c.name;
        EXPECT_LT(image.Pixel(c.pixelX, c.pixelY)[2], 60) << c.name;
        // The projection used by name tags agrees with what is drawn.
        const glm::vec3 screen = camera.WorldToScreenPoint(c.boxPosition);
        EXPECT_NEAR(screen.x, static_cast<float>(c.pixelX), 16.0f) << c.name;
        // Screen points count y from the bottom while image rows count from the top, hence the 240
        // - y.
        EXPECT_NEAR(240.0f - screen.y, static_cast<float>(c.pixelY), 16.0f) << c.name;
        // Removed at once, so that the next case and the background check at the end see no
        // leftover box.
        rt->runtime.GetScene().DestroyImmediate(box.Object());
    }
    EXPECT_TRUE(IsNear(Frame().Pixel(160, 120), 0, 0, 255, 5)) << "background where nothing is";
}

TEST_F(RenderFixture, EveryShapeFacesTheCamera) {
    // Wrong winding would cull the near faces and show the background through the shape.
    struct ShapeCase {
        MeshShape shape;
        glm::vec3 size;
    };
    const ShapeCase cases[] = {{MeshShape::Box, glm::vec3(1.0f)},
                               {MeshShape::Sphere, glm::vec3(1.0f)},
                               {MeshShape::Capsule, {0.8f, 2.0f, 0.8f}}};
    auto& camera = AddCamera({0, 0, 0});
    camera.clearFlags = platform::CameraClear::SolidColor;
    camera.backgroundColor = {0, 0, 0, 1};
    for (const auto& c : cases) {
        auto& shape = AddShape(*rt, c.shape, {0, 0, 4}, kRed, c.size);
        EXPECT_GT(Frame().Pixel(160, 120)[0], 150) << static_cast<int>(c.shape);
        rt->runtime.GetScene().DestroyImmediate(shape.Object());
    }
    // A plane faces up: seen from above it shows, from below it does not.
    auto& plane = AddShape(*rt, MeshShape::Plane, {0, -1, 4}, kRed, glm::vec3(4.0f));
    // A pitch of 90 looks straight down on the plane at y -1, and -90 looks straight up at it from
    // y -4. From below, its back face is culled and the black background remains.
    camera.GetTransform().SetPosition({0, 3, 4});
    camera.GetTransform().SetEulerAngles({90, 0, 0});
    EXPECT_GT(Frame().Pixel(160, 120)[0], 150) << "plane from above";
    camera.GetTransform().SetPosition({0, -4, 4});
    camera.GetTransform().SetEulerAngles({-90, 0, 0});
    EXPECT_LT(Frame().Pixel(160, 120)[0], 20) << "plane from below";
    (void)plane;
}

TEST_F(RenderFixture, WeaponCameraDrawsOverTheWorld) {
    auto& main = AddCamera({0, 0, 0}, 0.0f);
    // The main camera must skip the gun's layer, or the gun would be drawn by both cameras and the
    // draw call count below would be off.
    main.cullingMask = ~platform::LayerBit(platform::layers::Weapon);
    auto& weapon = AddCamera({0, 0, 0}, 1.0f);
    // Clearing only depth keeps the world's colours from the first camera. The higher depth value
    // makes this camera draw second.
    weapon.clearFlags = platform::CameraClear::Depth;
    weapon.cullingMask = platform::LayerBit(platform::layers::Weapon);
    // A wall nearer than the gun: the gun still shows, because its camera clears depth.
    AddShape(*rt, MeshShape::Box, {0, 0, 0.6f}, kRed, {4, 4, 0.1f});
    // The gun's front is at 0.85, behind the wall's front at 0.55, so an ordinary depth test would
    // hide it. It spans about 37 pixels either side of the centre, which leaves pixel (20, 20) to
    // the wall.
    auto& gun = AddShape(*rt, MeshShape::Box, {0, 0, 1.0f}, {0, 1, 0, 1}, glm::vec3(0.3f));
    gun.Object().SetLayer(platform::layers::Weapon);
    const auto image = Frame();
    EXPECT_GT(image.Pixel(160, 120)[1], 150);
    EXPECT_LT(image.Pixel(160, 120)[0], 60);
    EXPECT_GT(image.Pixel(20, 20)[0], 150) << "the wall fills the rest";
    EXPECT_EQ(renderer->LastFrame().cameras, 2);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 3)
        << "sky and wall for the main camera, the gun alone for the other";
}

TEST_F(RenderFixture, TeamColourFogAndTerrain) {
    auto& settingsObject = rt->runtime.GetScene().CreateObject("Settings");
    auto& settings = settingsObject.AddComponent<platform::RenderSettings>();
    settings.teamColors[2] = {1, 1, 0, 1};
    // The near box lies before the fog's start at 10 and keeps its colour. The far box's front is
    // at 27, past the end at 20, so it is pure fog colour. Pixel 200 does fall on that box, which
    // reaches to about x 206.
    settings.fogMode = platform::FogMode::Linear;
    settings.fogColor = {1, 0, 1};
    settings.fogStart = 10.0f;
    settings.fogEnd = 20.0f;
    settings.skyColor = {0, 0, 0, 1};
    AddCamera({0, 0, 0});
    // A white shape of a team shows the team's colour; its own colour only tints it.
    auto& near = AddShape(*rt, MeshShape::Box, {-1, 0, 4}, glm::vec4(1.0f), glm::vec3(0.8f));
    near.team = 2;
    AddShape(*rt, MeshShape::Box, {3, 0, 30}, kRed, glm::vec3(6.0f));
    auto image = Frame();
    const auto team = image.Pixel(110, 120);
    // Lighting changes the brightness, so yellow is recognised by red and green being close
    // together and blue nearly absent.
    EXPECT_TRUE(team[0] > 60 && std::abs(team[0] - team[1]) < 30 && team[2] < 20)
        << "a white shape shows its team's colour: " << int(team[0]) << "," << int(team[1]) << ","
        << int(team[2]);
    EXPECT_TRUE(IsNear(image.Pixel(200, 120), 255, 0, 255, 10)) << "beyond the fog end only fog is seen";

    // Terrain seen from above covers the view.
    auto& terrainObject = rt->runtime.GetScene().CreateObject("Terrain");
    // The terrain is 100 units wide and starts at its corner, so -50 on x and z centres it under
    // the camera.
    terrainObject.GetTransform().SetPosition({-50, -30, -50});
    platform::HeightGrid grid{3, {100, 100}, std::vector<float>(9, 0.0f)};
    grid.samples[4] = 2.0f;
    terrainObject.AddComponent<platform::TerrainRenderer>().SetHeights(grid);
    auto& camera = *platform::Camera::Main(rt->runtime);
    camera.GetTransform().SetEulerAngles({90, 0, 0});
    // The terrain's middle is 28 units below the camera, past the fog's end. With fog left on, it
    // would show as magenta without green and fail the check.
    settings.fogMode = platform::FogMode::Off;
    image = Frame();
    EXPECT_GT(image.Pixel(160, 120)[1], 40) << "terrain, not the black sky";
}

}  // namespace
}  // namespace skirmish::testing

namespace skirmish::testing {
namespace {

// The camera keeps its default clear flags, since a solid background would replace the sky being
// checked.
TEST_F(RenderFixture, TheSkyRunsFromTheFogAtTheHorizonToItsColourAbove) {
    auto& settings = rt->runtime.GetScene().CreateObject("Settings").AddComponent<platform::RenderSettings>();
    settings.skyColor = {0, 0, 1, 1};
    settings.fogColor = {1, 1, 1};
    auto& camera = AddCamera({0, 0, 0});
    struct Case {
        const char* name;
        float pitch;  // degrees, positive looks down
        int r, g, b;
    };
    const Case cases[] = {{"straight up", -90.0f, 0, 0, 255}, {"level", 0.0f, 255, 255, 255}};
    for (const auto& c : cases) {
        camera.GetTransform().SetEulerAngles({c.pitch, 0, 0});
        const auto px = Frame().Pixel(160, 120);
        EXPECT_TRUE(IsNear(px, c.r, c.g, c.b, 30))
            << c.name << " " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
    // Pitched 20 degrees up, row 230 looks about 8 degrees below the horizon and row 10 about 48
    // above it. Red tells them apart, as the white fog colour has it and the blue sky has none.
    camera.GetTransform().SetEulerAngles({-20, 0, 0});
    const auto image = Frame();
    EXPECT_GT(image.Pixel(160, 230)[0], image.Pixel(160, 10)[0]) << "paler towards the horizon at the bottom";
}

// The boxes are 6 units away, where 1.5 units sideways is about 52 pixels. This puts the outer two
// at 108 and 212.
TEST_F(RenderFixture, CopiesOfOneShapeDrawTogetherEachInItsOwnPlaceAndColour) {
    auto& camera = AddCamera({0, 0, 0});
    camera.clearFlags = platform::CameraClear::SolidColor;
    camera.backgroundColor = {0, 0, 0, 1};
    AddShape(*rt, MeshShape::Box, {-1.5f, 0, 6}, kRed, glm::vec3(1.0f));
    AddShape(*rt, MeshShape::Box, {1.5f, 0, 6}, {0, 1, 0, 1}, {1.0f, 2.0f, 1.0f});
    AddShape(*rt, MeshShape::Box, {0, 0, 6}, {0, 0, 1, 1}, glm::vec3(0.5f)).material =
        platform::SurfaceMaterial::Metal;
    const auto image = Frame();
    EXPECT_GT(image.Pixel(160 - 52, 120)[0], 150) << "the red box on the left";
    EXPECT_GT(image.Pixel(160 + 52, 120)[1], 150) << "the green box on the right";
    // At their front faces the green box reaches about 38 pixels above the centre line and the red
    // one about 19. A row 28 above it therefore hits only the green box, and would show red too if
    // the copies shared one scale.
    EXPECT_GT(image.Pixel(160 + 56, 120 - 28)[1], 150) << "the green box's own height";
    EXPECT_LT(image.Pixel(160 - 56, 120 - 28)[0], 20) << "the red box is not stretched with it";
    EXPECT_GT(image.Pixel(160, 120)[2], 100) << "the metal box between them";
    // A solid background adds no sky draw, so only the two materials count.
    EXPECT_EQ(renderer->LastFrame().drawCalls, 2) << "plain boxes in one call, the metal one in another";
    // Three boxes of 12 triangles each. Triangles are counted per copy, even where copies share a
    // draw call.
    EXPECT_EQ(renderer->LastFrame().triangles, 36);
}

}  // namespace
}  // namespace skirmish::testing

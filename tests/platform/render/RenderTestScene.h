/*
 * Gives each render test a hidden 320x240 window with its own runtime and renderer, and reads
 * drawn frames back as pixels. A test adds cameras and shapes to the runtime's scene, calls Frame
 * to run one step and fetch the image, then compares pixels with IsNear. The tests' pixel
 * positions are worked out for this window size, so changing it breaks them.
 */
#pragma once
// A small window under the offscreen driver with a renderer, for pixel checks.
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiComponents.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>

namespace skirmish::testing {

struct RenderFixture : ::testing::Test {
    void SetUp() override {
        platform::WindowOptions options;
        options.width = 320;
        options.height = 240;
        options.hidden = true;
        options.vsync = false;
        auto opened = platform::Window::Open(options);
        // A fatal failure here makes gtest skip the test body, so tests may use the window and
        // renderer without checking them.
        ASSERT_TRUE(opened.Ok()) << opened.Error().ToString();
        window = std::move(opened.Value());
        rt = std::make_unique<TestRuntime>(std::initializer_list<platform::ComponentRegistrar>{
            &platform::RegisterRenderComponents, &platform::RegisterUiComponents});
        renderer = &rt->runtime.AddSystem<platform::Renderer>(rt->runtime, *window);
        // Frames are read back instead of shown. GL leaves a back buffer's content undefined after
        // a swap.
        renderer->SetPresentEachFrame(false);
        ASSERT_TRUE(renderer->Ready());
    }
    void TearDown() override {
        // The renderer inside the runtime was given a reference to the window, so the runtime must
        // go first.
        rt.reset();
        window.reset();
    }

    // The depth becomes part of the object's name, which tells several cameras in one scene apart.
    platform::Camera& AddCamera(const glm::vec3& position, float depth = 0.0f) {
        auto& object = rt->runtime.GetScene().CreateObject("Camera" + std::to_string(depth));
        object.GetTransform().SetPosition(position);
        auto& camera = object.AddComponent<platform::Camera>();
        camera.depth = depth;
        return camera;
    }
    platform::RgbaImage Frame() {
        rt->Run(1);
        return renderer->ReadPixels();
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<TestRuntime> rt;
    // Owned by the runtime in rt, so it dangles once TearDown has reset that.
    platform::Renderer* renderer = nullptr;
};

// A shape of the given colour and size at a world point.
inline platform::MeshRenderer& AddShape(
    TestRuntime& rt, platform::MeshShape shape, const glm::vec3& position, const glm::vec4& color,
    const glm::vec3& size = glm::vec3(1.0f),
    platform::SurfaceMaterial material = platform::SurfaceMaterial::Plain) {
    auto& object = rt.runtime.GetScene().CreateObject("Shape");
    object.GetTransform().SetPosition(position);
    auto& renderer = object.AddComponent<platform::MeshRenderer>();
    renderer.shape = shape;
    renderer.color = color;
    renderer.size = size;
    renderer.material = material;
    return renderer;
}

// The tolerance is inclusive and applies to each channel on its own; alpha is ignored. The bytes
// widen to int before the subtraction, so a darker pixel gives a negative difference and does not
// wrap round.
inline bool IsNear(std::array<std::uint8_t, 4> pixel, int r, int g, int b, int tolerance = 40) {
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}

}  // namespace skirmish::testing

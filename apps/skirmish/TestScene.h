#pragma once
// The scene shown until the menus and maps exist: rolling terrain, boxes of both team colours,
// a sun, fog, a little HUD, and a camera you turn by dragging (arrows/WASD move it).
#include "platform/core/Component.h"
#include "platform/render/HeightGrid.h"

namespace skirmish::app {

class DragLook : public platform::Component {
public:
    float degreesPerPixel = 0.15f;
    float moveSpeed = 8.0f;

    void Start() override;
    void Update() override;

private:
    float m_yaw = 0.0f;
    float m_pitch = 10.0f;
};

void BuildTestScene(platform::Runtime& runtime);

// The test range's terrain: a square of this many metres centred on the origin.
constexpr float kTestRangeSize = 200.0f;
// Ground height at a world point of the test range.
float TestRangeHeight(float x, float z);
platform::HeightGrid TestRangeHills();

}  // namespace skirmish::app

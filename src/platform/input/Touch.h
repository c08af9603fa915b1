#pragma once
// One finger on the screen, and the pointer changes the UI routes to widgets.
#include <glm/vec2.hpp>

namespace skirmish::platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;              // small id, reused from 0 once a finger has lifted
    glm::vec2 position{0.0f};       // screen points, lower-left origin
    glm::vec2 deltaPosition{0.0f};  // movement since the last frame
    glm::vec2 startPosition{0.0f};
    float deltaTime = 0.0f;
    TouchPhase phase = TouchPhase::Canceled;
};

enum class PointerKind { Down, Drag, Up, Cancel };

struct PointerEvent {
    PointerKind kind = PointerKind::Down;
    int fingerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
};

const char* ToString(TouchPhase phase);

}  // namespace skirmish::platform

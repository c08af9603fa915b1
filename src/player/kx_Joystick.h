#pragma once
// The on-screen movement stick. One finger holds it at a time; its value is a vector of
// length at most 1 (x horizontal, z vertical, y always 0). Desktop keys may set a value too;
// a finger on the stick always wins over it.
#include "platform/core/Handle.h"
#include "platform/ui/PointerReceiver.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace skirmish {

namespace platform {
class Canvas;
class Image;
class UiRect;
}  // namespace platform

struct kx_JoystickUtils {
    // Where the touch with this index of the current touch array is, for a canvas drawn over
    // the screen: its screen point (z 0). Zero for an index that is not there.
    static glm::vec3 TouchPosition(const platform::Canvas& canvas, int touchID);
};

class kx_Joystick : public platform::PointerReceiver {
public:
    static constexpr int kNoFinger = -2;

    platform::Handle<platform::UiRect> StickRect;
    float EdgeWidth = 0.5f;
    glm::vec4 NormalColor{1.0f};
    glm::vec4 PressColor{1.0f};
    float Duration = 1.0f;
    int lastId = kNoFinger;

    float Horizontal() const { return InputVector().x; }
    float Vertical() const { return InputVector().z; }
    const glm::vec3& InputVector() const { return lastId != kNoFinger ? _inputVector : m_keyVector; }
    // The value the keys ask for, used while no finger holds the stick (clamped to length 1).
    void SetKeyVector(const glm::vec3& value);
    // Index in this frame's touch array of the finger that holds the stick, or -1.
    int GetTouchID() const;

    void Start() override;
    void Update() override;
    // A hidden stick never hears its finger lift: it lets go here.
    void OnDisable() override;
    void OnPointerDown(const platform::PointerEventData& event) override;
    void OnPointerDrag(const platform::PointerEventData& event) override;
    void OnPointerUp(const platform::PointerEventData& event) override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void DragTo(glm::vec2 screenPoint, glm::vec2 screenSize);
    void Release();
    void FadeTo(const glm::vec4& color, float seconds);

    platform::Handle<platform::Image> stickImage;
    platform::Handle<platform::Image> backImage;
    glm::vec3 _inputVector{0.0f};
    glm::vec3 m_keyVector{0.0f};

    struct Fade {
        glm::vec4 from{1.0f};
        glm::vec4 to{1.0f};
        float elapsed = 0.0f;
        float seconds = 0.0f;
        bool running = false;
    } m_fade;
};

}  // namespace skirmish

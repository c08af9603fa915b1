/*
 * Turns the drag of one finger over an image into a movement vector and moves a knob to match. A
 * press stores the finger's id in lastId, and drags and lifts from other fingers are dropped until
 * Release clears it. That same id decides whether readers get the finger's vector or the one set
 * from the keys. Press and release also start a colour fade, which Update advances frame by frame.
 */
#include "player/kx_Joystick.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace skirmish {

// A finger keeps its id while its place in the touch array can change, so the index is looked up
// anew on each call.
int kx_Joystick::GetTouchID() const {
    const platform::Input& input = platform::Input::Of(GetRuntime());
    const std::vector<platform::Touch>& touches = input.Touches();
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (touches[i].fingerId == lastId) return static_cast<int>(i);
    }
    return -1;
}

void kx_Joystick::Start() {
    if (!StickRect) {
        platform::LogError("Please add the stick for joystick work!.");
        SetEnabled(false);
        return;
    }
    backImage.Reset(Object().GetComponent<platform::Image>());
    stickImage.Reset(StickRect->Object().GetComponent<platform::Image>());
    FadeTo(NormalColor, 0.1f);
}

void kx_Joystick::Update() {
    if (!m_fade.running) return;
    m_fade.elapsed += GetRuntime().DeltaTime();
    // A fade of zero seconds jumps straight to its end colour, which also avoids a division by
    // zero.
    const float t = m_fade.seconds > 0.0f ? glm::clamp(m_fade.elapsed / m_fade.seconds, 0.0f, 1.0f) : 1.0f;
    const glm::vec4 color = glm::mix(m_fade.from, m_fade.to, t);
    if (platform::Image* image = backImage.Get()) image->color = color;
    if (platform::Image* image = stickImage.Get()) image->color = color;
    // Cleared only after the colour for t = 1 has been written, so the fade ends exactly on its
    // target.
    m_fade.running = t < 1.0f;
}

void kx_Joystick::FadeTo(const glm::vec4& color, float seconds) {
    const platform::Image* back = backImage.Get();
    // Starting from the colour shown now lets a release in the middle of the press fade turn back
    // without a jump. The knob's image takes the same colours as the back image.
    m_fade.from = back ? back->color : color;
    m_fade.to = color;
    m_fade.elapsed = 0.0f;
    m_fade.seconds = seconds;
    m_fade.running = true;
}

void kx_Joystick::SetKeyVector(const glm::vec3& value) {
    m_keyVector = glm::vec3(value.x, 0.0f, value.z);
    // Keys for two directions give (1, 0, 1), which becomes about (0.71, 0, 0.71), so a diagonal
    // is no faster than a straight line. Shorter vectors keep their length.
    if (glm::length(m_keyVector) > 1.0f) m_keyVector = glm::normalize(m_keyVector);
}

void kx_Joystick::OnDisable() {
    // Without this, the last key direction would still be reported while the stick is disabled.
    m_keyVector = glm::vec3(0.0f);
    if (lastId != kNoFinger) Release();
}

void kx_Joystick::OnPointerDown(const platform::PointerEventData& event) {
    // A second finger on the stick is ignored until the first lifts.
    if (lastId != kNoFinger) return;
    lastId = event.fingerId;
    // The press already counts as a drag, so the stick answers before the finger moves.
    DragTo(event.position, event.screenSize);
    FadeTo(PressColor, Duration);
}

void kx_Joystick::OnPointerDrag(const platform::PointerEventData& event) {
    if (event.fingerId != lastId) return;
    DragTo(event.position, event.screenSize);
}

void kx_Joystick::OnPointerUp(const platform::PointerEventData& event) {
    if (event.fingerId != lastId) return;
    Release();
}

// Measured from the back image's pivot: with the pivot at the lower-left corner (as the
// shipped stick has it) the image's centre is the rest position.
void kx_Joystick::DragTo(glm::vec2 screenPoint, glm::vec2 screenSize) {
    const std::optional<platform::ScreenRect> rect = platform::ScreenRectOf(Object(), screenSize);
    const auto point = platform::ScreenPointToLocal(Object(), screenPoint, screenSize);
    if (!rect || !point) return;
    // The image's size in its own reference pixels, the unit of the local point.
    const auto low = platform::ScreenPointToLocal(Object(), rect->min, screenSize);
    const auto high = platform::ScreenPointToLocal(Object(), rect->max, screenSize);
    // When the rectangle or a point cannot be worked out, the previous vector and knob position
    // stay.
    if (!low || !high) return;
    const glm::vec2 size = *high - *low;
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const glm::vec2 uv = *point / size;
    // Maps 0..1 across the image to -1..1. In a 200 by 200 image a local point of (150, 100) gives
    // uv (0.75, 0.5) and the vector (0.5, 0, 0); with EdgeWidth 0.5 the knob then sits 50 pixels
    // to the right.
    _inputVector = glm::vec3(2.0f * uv.x - 1.0f, 0.0f, 2.0f * uv.y - 1.0f);
    // The corners of the square lie outside the unit circle and are pulled back onto it.
    if (glm::length(_inputVector) > 1.0f) _inputVector = glm::normalize(_inputVector);
    // The knob moves in reference pixels of the canvas.
    if (platform::UiRect* knob = StickRect.Get())
        knob->anchoredPosition =
            glm::vec2(_inputVector.x * size.x * EdgeWidth, _inputVector.z * size.y * EdgeWidth);
}

glm::vec3 kx_JoystickUtils::TouchPosition(const platform::Canvas& canvas, int touchID) {
    const platform::Input* input = canvas.GetRuntime().FindSystem<platform::Input>();
    if (!input || touchID < 0 || touchID >= input->TouchCount()) return glm::vec3(0.0f);
    // Every canvas here is drawn over the screen, so a touch's place is its screen point.
    return glm::vec3(input->GetTouch(touchID).position, 0.0f);
}

void kx_Joystick::Release() {
    // From here on InputVector reports the key vector again.
    lastId = kNoFinger;
    if (platform::UiRect* knob = StickRect.Get()) knob->anchoredPosition = glm::vec2(0.0f);
    _inputVector = glm::vec3(0.0f);
    FadeTo(NormalColor, Duration);
}

void kx_Joystick::ReadFields(platform::FieldReader& fields) {
    fields.Read("StickRect", StickRect);
    fields.Read("EdgeWidth", EdgeWidth);
    fields.Read("NormalColor", NormalColor);
    fields.Read("PressColor", PressColor);
    fields.Read("Duration", Duration);
}

}  // namespace skirmish

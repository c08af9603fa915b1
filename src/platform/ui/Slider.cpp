/*
 * Keeps a number within a range and lets a finger set it by position. A touch becomes a share of
 * the slider's length, then a value between the two ends, and finally passes through Set, which
 * clamps it and reports real changes only. Changing the range or rounding sends the current value
 * through Set again.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Fields.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {

float Slider::Clamped(float value) const {
    // The ends may be given in reverse, while std::clamp needs low before high; NaN falls to the
    // low end.
    const float low = std::min(m_min, m_max);
    const float high = std::max(m_min, m_max);
    if (std::isnan(value)) value = low;
    value = std::clamp(value, low, high);
    if (m_wholeNumbers) value = std::round(value);
    return value;
}

void Slider::Set(float value, bool notify) {
    const float clamped = Clamped(value);
    if (clamped == m_value) return;
    m_value = clamped;
    if (notify) onValueChanged.Raise(m_value);
}

void Slider::SetMinValue(float min) {
    if (std::isnan(min)) return;
    m_min = min;
    // Fits the current value to the new range and notifies if it moved: with a maximum cut to 5, a
    // value of 8 becomes 5.
    Set(m_value, true);
}

void Slider::SetMaxValue(float max) {
    if (std::isnan(max)) return;
    m_max = max;
    Set(m_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    m_wholeNumbers = whole;
    Set(m_value, true);
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero. Reversed ends work: from 10 to 0, a value of 7.5 gives 0.25.
    if (m_max == m_min) return 0.0f;
    return std::clamp((m_value - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(m_min + (m_max - m_min) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFromPointer(const PointerEventData& event) {
    if (!IsInteractable()) return;
    auto rect = ScreenRectOf(Object(), event.screenSize);
    if (!rect) return;
    const glm::vec2 size = rect->Size();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float length = horizontal ? size.x : size.y;
    if (length <= 0.0f) return;
    float t =
        horizontal ? (event.position.x - rect->min.x) / length : (event.position.y - rect->min.y) / length;
    // Screen positions grow rightward and upward, so the other two directions are flipped. On a
    // slider from x 100 to 300, a finger at 250 gives 0.75, or 0.25 from right to left.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    SetFromPointer(event);
}

void Slider::OnPointerDrag(const PointerEventData& event) {
    SetFromPointer(event);
}

void Slider::ReadFields(FieldReader& fields) {
    Selectable::ReadFields(fields);
    fields.Read("minValue", m_min);
    fields.Read("maxValue", m_max);
    fields.Read("wholeNumbers", m_wholeNumbers);
    fields.ReadEnum("direction", direction,
                    {{"LeftToRight", SliderDirection::LeftToRight},
                     {"RightToLeft", SliderDirection::RightToLeft},
                     {"BottomToTop", SliderDirection::BottomToTop},
                     {"TopToBottom", SliderDirection::TopToBottom}});
    float value = m_value;
    fields.Read("value", value);
    // Read after the range and rounding it is fitted to, and stored without an event.
    m_value = Clamped(value);
}

}  // namespace skirmish::platform

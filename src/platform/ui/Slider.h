#pragma once
// A value between minValue and maxValue, dragged along the widget's rectangle.
// The value is always clamped (and rounded with wholeNumbers); onValueChanged fires when it
// changes, through SetValue, a drag or a change of the limits.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace skirmish::platform {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    Event<float> onValueChanged;
    SliderDirection direction = SliderDirection::LeftToRight;

    float Value() const { return m_value; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float MinValue() const { return m_min; }
    float MaxValue() const { return m_max; }
    void SetMinValue(float min);
    void SetMaxValue(float max);
    bool WholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool whole);
    // 0 at minValue, 1 at maxValue.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerDrag(const PointerEventData& event) override;

    void ReadFields(FieldReader& fields) override;

private:
    void Set(float value, bool notify);
    float Clamped(float value) const;
    void SetFromPointer(const PointerEventData& event);

    float m_min = 0.0f;
    float m_max = 1.0f;
    float m_value = 0.0f;
    bool m_wholeNumbers = false;
};

}  // namespace skirmish::platform

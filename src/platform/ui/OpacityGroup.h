#pragma once
// Opacity and input gate of a whole subtree (a panel, a fade, a notice). The effective values
// of a widget combine every group from it up to its canvas: alphas multiply, interactable and
// blocksPointer are AND-ed.
#include "platform/core/Component.h"

namespace skirmish::platform {

class OpacityGroup final : public Component {
public:
    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha);  // clamped to 0..1
    // Widgets below can be operated (buttons click, fields take focus).
    bool interactable = true;
    // Widgets below are hit by fingers; when false fingers pass through to what lies beneath.
    bool blocksPointer = true;

    void ReadFields(FieldReader& fields) override;

private:
    float m_alpha = 1.0f;
};

}  // namespace skirmish::platform

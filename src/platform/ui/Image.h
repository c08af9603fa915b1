#pragma once
// A coloured rectangle or sprite, optionally only partly filled (health bars, ping meters).
#include "platform/ui/Graphic.h"

#include <string>

namespace skirmish::platform {

enum class ImageFillMethod {
    None,        // the whole image, fillAmount ignored
    Horizontal,  // filled from the left
    Vertical,    // filled from the bottom
    Radial360    // filled clockwise from the top
};

class Image : public Graphic {
public:
    std::string sprite;  // name of the sprite; empty draws a plain rectangle
    ImageFillMethod fillMethod = ImageFillMethod::None;
    bool fillFromEnd = false;  // fill from the right, top, or anticlockwise instead
    bool preserveAspect = false;

    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount);  // clamped to 0..1; NaN reads as 0

    void ReadFields(FieldReader& fields) override;

private:
    float m_fillAmount = 1.0f;
};

}  // namespace skirmish::platform

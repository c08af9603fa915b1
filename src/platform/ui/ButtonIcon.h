#pragma once
// A drawn symbol for a touch button (fire, aim, jump ...), in place of a word: thumbs find
// buttons by shape. It shows the button's state: pressed while a finger is on the button
// (found on this object or the nearest one above it), toggled while a mode it switches is on.
#include "platform/ui/Graphic.h"

namespace skirmish::platform {

class Selectable;

enum class IconSymbol { Fire, Aim, Reload, Crouch, Jump, Kit, Pause, Chat, Talk, Ladder };

class ButtonIcon : public Graphic {
public:
    IconSymbol symbol = IconSymbol::Fire;
    glm::vec4 toggledColor{1.0f, 0.78f, 0.25f, 1.0f};

    void ReadFields(FieldReader& fields) override;

    void SetToggled(bool toggled) { m_toggled = toggled; }
    bool IsToggled() const { return m_toggled; }
    bool IsPressed() const;

private:
    const Selectable* Button() const;
    bool m_toggled = false;
};

}  // namespace skirmish::platform

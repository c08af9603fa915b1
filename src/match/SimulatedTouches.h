#pragma once
// The fingers of a simulated person on the match's touch controls: a thumb on the stick, a
// finger dragging the look pad, and taps or holds on the buttons. Every press is a raw finger
// fed to the runtime's input, so the stick, the look pad, the buttons and whatever reads them
// take it exactly as they take a person's.
//
// Fingers go in before the runtime ticks: the input applies them at the start of its next frame.
#include "platform/core/Handle.h"
#include "platform/ui/UiLayout.h"
#include "player/TouchButtonBinding.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <map>
#include <optional>

namespace skirmish {

namespace platform {
class Runtime;
class SceneObject;
}  // namespace platform

class SimulatedTouches {
public:
    // Whether the touch controls are on screen this frame; when they are not (no body, a menu)
    // every finger is lifted, since a hidden control never hears its finger again.
    bool Begin(platform::Runtime& runtime);

    // The stick's value (x right, y forward, length at most 1); zero lifts the thumb.
    void Stick(glm::vec2 value);
    // Drags the look pad finger by this many screen pixels this frame.
    void Look(glm::vec2 pixels);
    // Holds or lets go of the fire button.
    void HoldFire(bool held);
    // One quick press and release.
    void Tap(TouchAction button);
    void TapWeapon(bool next);
    void LiftAll();

private:
    struct Finger {
        std::int64_t device = 0;
        glm::vec2 at{0.0f};
        bool down = false;
    };

    void Down(Finger& finger, glm::vec2 at);
    void Move(Finger& finger, glm::vec2 at, float slack);
    void Up(Finger& finger);
    void TapAt(const platform::SceneObject* widget, std::int64_t device);
    std::optional<glm::vec2> CentreOf(const platform::SceneObject* widget) const;
    void FindControls();
    // A point of the open screen, clear of every control, where the look finger goes down.
    glm::vec2 LookAnchor() const;

    platform::Runtime* m_runtime = nullptr;
    glm::vec2 m_screen{0.0f};
    platform::Handle<platform::SceneObject> m_stick;
    std::optional<platform::ScreenRect> m_stickRect;
    platform::Handle<platform::SceneObject> m_next;
    platform::Handle<platform::SceneObject> m_previous;
    std::map<TouchAction, platform::Handle<platform::SceneObject>> m_buttons;
    std::optional<glm::vec2> m_lookAnchor;
    bool m_shown = false;
    Finger m_thumb{1001};
    Finger m_look{1002};
    Finger m_fire{1003};
};

}  // namespace skirmish

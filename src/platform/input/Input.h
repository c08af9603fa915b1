#pragma once
// Touches and keys of one runtime. Raw events (from SDL or injected by tests) are queued and
// applied at the start of the next frame, so every component of a frame sees the same touches.
// A finger that goes down and up within one frame still shows "began" for a frame and
// "ended" the next, so a quick tap is never lost.
#include "platform/core/Event.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/input/Touch.h"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace skirmish::platform {

class Runtime;

class Input : public RuntimeSystem {
public:
    explicit Input(Runtime& runtime);
    static Input& Of(Runtime& runtime);

    // Feeding. Finger ids are the device's ids; positions are screen points (lower-left origin).
    void HandleEvent(const SDL_Event& event);
    void FingerDown(std::int64_t deviceFinger, glm::vec2 position);
    void FingerMove(std::int64_t deviceFinger, glm::vec2 position);
    void FingerUp(std::int64_t deviceFinger, glm::vec2 position);
    void FingerCancel(std::int64_t deviceFinger);
    void KeyDown(SDL_Keycode key);
    void KeyUp(SDL_Keycode key);
    // Typed text (UTF-8) for the focused input field; backspace and return edit it too.
    void TypeText(std::string text);
    // Polls SDL's queue into this input; true when the window was asked to close.
    bool PumpSdlEvents();
    // Every SDL event seen by PumpSdlEvents, for the HUD and the window.
    Event<const SDL_Event&> RawEvents;

    // On a desktop the left mouse button acts as one finger (development and tests only).
    void SetMouseAsFinger(bool enabled) { m_mouseAsFinger = enabled; }
    bool MouseAsFinger() const { return m_mouseAsFinger; }

    // Reading: the touches of this frame, in the order the fingers went down.
    int TouchCount() const { return static_cast<int>(m_touches.size()); }
    const std::vector<Touch>& Touches() const { return m_touches; }
    // Out of range gives a cancelled touch with finger id -1.
    Touch GetTouch(int index) const;
    std::optional<Touch> FindTouch(int fingerId) const;

    bool GetKey(SDL_Keycode key) const { return m_keysHeld.count(key) != 0; }
    bool GetKeyDown(SDL_Keycode key) const { return m_keysDown.count(key) != 0; }
    bool GetKeyUp(SDL_Keycode key) const { return m_keysUp.count(key) != 0; }

    // This frame's pointer changes, in order (what the UI routes to widgets).
    const std::vector<PointerEvent>& FramePointerEvents() const { return m_framePointerEvents; }
    Event<const PointerEvent&> PointerEvents;

    void OnStage(TickStage stage, float dt) override;

private:
    enum class RawKind { Down, Move, Up, Cancel, KeyDown, KeyUp, Text };
    struct RawEvent {
        RawKind kind;
        std::int64_t deviceFinger = 0;
        glm::vec2 position{0.0f};
        SDL_Keycode key = 0;
        std::string text;
    };

    void ApplyFrame(float dt);
    // False when the event must wait for the next frame.
    bool Apply(const RawEvent& raw, float dt);
    Touch* TouchOf(int fingerId);
    int AllocateFingerId();
    void Emit(const PointerEvent& event);

    Runtime& m_runtime;
    bool m_mouseAsFinger = true;
    std::deque<RawEvent> m_queue;
    std::vector<Touch> m_touches;
    std::unordered_map<std::int64_t, int> m_fingerIds;  // device finger -> small id
    std::vector<PointerEvent> m_framePointerEvents;
    std::unordered_set<SDL_Keycode> m_keysHeld;
    std::unordered_set<SDL_Keycode> m_keysDown;
    std::unordered_set<SDL_Keycode> m_keysUp;
};

}  // namespace skirmish::platform

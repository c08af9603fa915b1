/*
 * Collects device events in a queue and turns them, once per frame, into touches, key sets and
 * pointer events. The feeding methods only append to m_queue; the Input stage then runs
 * ApplyFrame, which resets last frame's state and passes each entry to Apply. Apply updates
 * m_touches and m_fingerIds and reports pointer changes through Emit. An entry that Apply refuses
 * goes back to the queue for the next frame, so events must be pumped before the stage to count in
 * that frame.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Screen.h"
#include "platform/ui/UiInput.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace skirmish::platform {
namespace {

// The mouse gets a device finger no touch device can produce.
constexpr std::int64_t kMouseFinger = std::numeric_limits<std::int64_t>::min();

// Mixes the touch device into the key so that equal finger ids on two devices stay apart: finger 5
// gives 2000011 on device 2 and 3000014 on device 3.
std::int64_t DeviceFinger(const SDL_TouchFingerEvent& e) {
    return static_cast<std::int64_t>(e.touchId) * 1000003 + static_cast<std::int64_t>(e.fingerId);
}

}  // namespace

const char* ToString(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

Input::Input(Runtime& runtime) : m_runtime(runtime) {}

Input& Input::Of(Runtime& runtime) {
    return runtime.System<Input>();
}

void Input::HandleEvent(const SDL_Event& event) {
    const Screen& screen = Screen::Of(m_runtime);
    // Finger coordinates are fractions of the window with y down.
    auto fingerPoint = [&](const SDL_TouchFingerEvent& e) {
        // Flips y to the lower-left origin: 0.25 from the top of a 720 pixel screen becomes 0.75 *
        // 720 = 540.
        return glm::vec2(e.x * static_cast<float>(screen.Width()),
                         (1.0f - e.y) * static_cast<float>(screen.Height()));
    };
    switch (event.type) {
        case SDL_FINGERDOWN:
            FingerDown(DeviceFinger(event.tfinger), fingerPoint(event.tfinger));
            break;
        case SDL_FINGERMOTION:
            FingerMove(DeviceFinger(event.tfinger), fingerPoint(event.tfinger));
            break;
        case SDL_FINGERUP:
            FingerUp(DeviceFinger(event.tfinger), fingerPoint(event.tfinger));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events; those are already fingers.
            if (!m_mouseAsFinger || event.button.which == SDL_TOUCH_MOUSEID) break;
            if (event.button.button != SDL_BUTTON_LEFT) break;
            const glm::vec2 p = screen.FromWindowPoint(static_cast<float>(event.button.x),
                                                       static_cast<float>(event.button.y));
            // Press, motion and release share kMouseFinger, which is how Apply ties them to one
            // touch.
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                FingerDown(kMouseFinger, p);
            } else {
                FingerUp(kMouseFinger, p);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (!m_mouseAsFinger || event.motion.which == SDL_TOUCH_MOUSEID) break;
            // Motion without the left button held is hovering, which a finger cannot do.
            if ((event.motion.state & SDL_BUTTON_LMASK) == 0) break;
            FingerMove(kMouseFinger, screen.FromWindowPoint(static_cast<float>(event.motion.x),
                                                            static_cast<float>(event.motion.y)));
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so a held backspace reaches the field once per press.
            if (!event.key.repeat) KeyDown(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            KeyUp(event.key.keysym.sym);
            break;
        case SDL_TEXTINPUT:
            // The characters are copied into a string here, since PumpSdlEvents reuses the same
            // SDL_Event for the next poll.
            TypeText(event.text.text);
            break;
        default:
            break;
    }
}

void Input::FingerDown(std::int64_t deviceFinger, glm::vec2 position) {
    m_queue.push_back({RawKind::Down, deviceFinger, position, 0, {}});
}
void Input::FingerMove(std::int64_t deviceFinger, glm::vec2 position) {
    m_queue.push_back({RawKind::Move, deviceFinger, position, 0, {}});
}
void Input::FingerUp(std::int64_t deviceFinger, glm::vec2 position) {
    m_queue.push_back({RawKind::Up, deviceFinger, position, 0, {}});
}
void Input::FingerCancel(std::int64_t deviceFinger) {
    m_queue.push_back({RawKind::Cancel, deviceFinger, {}, 0, {}});
}
void Input::KeyDown(SDL_Keycode key) {
    m_queue.push_back({RawKind::KeyDown, 0, {}, key, {}});
}
void Input::KeyUp(SDL_Keycode key) {
    m_queue.push_back({RawKind::KeyUp, 0, {}, key, {}});
}
void Input::TypeText(std::string text) {
    m_queue.push_back({RawKind::Text, 0, {}, 0, std::move(text)});
}

// Keeps draining after a quit request, so the events behind it are still delivered. RawEvents
// listeners see each event before it is queued.
bool Input::PumpSdlEvents() {
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
        RawEvents.Raise(event);
        HandleEvent(event);
    }
    return quit;
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= TouchCount()) return Touch{};
    return m_touches[static_cast<std::size_t>(index)];
}

std::optional<Touch> Input::FindTouch(int fingerId) const {
    for (const Touch& t : m_touches) {
        if (t.fingerId == fingerId) return t;
    }
    return std::nullopt;
}

// The pointer leads into m_touches and is valid only until a touch is added or removed.
Touch* Input::TouchOf(int fingerId) {
    for (Touch& t : m_touches) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

// Gives the lowest free id: with 0 and 2 in use, the next finger gets 1.
int Input::AllocateFingerId() {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& [device, small] : m_fingerIds) used = used || small == id;
        // A touch that ended this frame has left m_fingerIds but is still listed in m_touches.
        // Checking both keeps a new finger from sharing its id within the frame.
        for (const Touch& t : m_touches) used = used || t.fingerId == id;
        if (!used) return id;
    }
}

void Input::Emit(const PointerEvent& event) {
    m_framePointerEvents.push_back(event);
    // Widgets hear the finger first, so a press on a button is claimed before game code reads it.
    UiInput& ui = UiInput::Of(m_runtime);
    const glm::vec2 screenSize = Screen::Of(m_runtime).Size();
    switch (event.kind) {
        case PointerKind::Down:
            ui.FingerDown(event.fingerId, event.position, screenSize);
            break;
        case PointerKind::Drag:
            ui.FingerMove(event.fingerId, event.position, screenSize);
            break;
        case PointerKind::Up:
            ui.FingerUp(event.fingerId, event.position, screenSize);
            break;
        case PointerKind::Cancel:
            ui.FingerCancel(event.fingerId);
            break;
    }
    // Raised after the frame list and the widgets are up to date, so a listener can already ask
    // the UI about this finger.
    PointerEvents.Raise(event);
}

void Input::OnStage(TickStage stage, float dt) {
    if (stage == TickStage::Input) ApplyFrame(dt);
}

void Input::ApplyFrame(float dt) {
    m_framePointerEvents.clear();
    m_keysDown.clear();
    m_keysUp.clear();
    // Finished touches were readable for the whole last frame and go only now. m_keysHeld is not
    // cleared above, because it spans frames.
    std::erase_if(m_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Deltas restart at zero because Apply adds each movement of the frame to them.
    for (Touch& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
        t.deltaTime = dt;
    }
    // Events of a finger that already changed phase this frame wait, in order, for the next.
    std::deque<RawEvent> deferred;
    // Once one event of a finger is deferred, its later ones must wait too, or they would overtake
    // it. For down, up, down in one frame, the first down begins touch 0 and the rest wait; next
    // frame the up ends touch 0 and the second down begins touch 1.
    std::unordered_set<std::int64_t> blocked;
    // Runs until the queue is empty, so events queued by handlers during Emit are applied in this
    // frame as well, and nothing is lost when the deferred list replaces the queue.
    while (!m_queue.empty()) {
        RawEvent raw = m_queue.front();
        m_queue.pop_front();
        // Key and text entries carry device finger 0, so they must not be matched against the
        // blocked fingers.
        const bool isFinger =
            raw.kind != RawKind::KeyDown && raw.kind != RawKind::KeyUp && raw.kind != RawKind::Text;
        if (isFinger && blocked.count(raw.deviceFinger)) {
            deferred.push_back(raw);
            continue;
        }
        if (!Apply(raw, dt)) {
            blocked.insert(raw.deviceFinger);
            deferred.push_back(raw);
        }
    }
    m_queue = std::move(deferred);
}

// Keys and text are always consumed at once; only finger events can return false and wait.
bool Input::Apply(const RawEvent& raw, float dt) {
    switch (raw.kind) {
        case RawKind::KeyDown: {
            // A second key-down without a release is not a new press, as the key is already held.
            if (m_keysHeld.insert(raw.key).second) m_keysDown.insert(raw.key);
            // Editing keys reach the focused field; game code still sees them as keys.
            UiInput& ui = UiInput::Of(m_runtime);
            if (ui.Focused() && raw.key == SDLK_BACKSPACE) ui.Backspace();
            if (ui.Focused() && (raw.key == SDLK_RETURN || raw.key == SDLK_KP_ENTER)) ui.Submit();
            return true;
        }
        case RawKind::Text:
            UiInput::Of(m_runtime).TypeText(raw.text);
            return true;
        case RawKind::KeyUp:
            // A release counts only for a held key. A key tapped within one frame shows up in both
            // m_keysDown and m_keysUp while no longer being held.
            if (m_keysHeld.erase(raw.key)) m_keysUp.insert(raw.key);
            return true;
        default:
            break;
    }
    auto known = m_fingerIds.find(raw.deviceFinger);
    if (raw.kind == RawKind::Down) {
        if (known != m_fingerIds.end()) {
            // A lost "up": finish the old touch first.
            LogWarning("Finger {} went down twice; the first touch ends", known->second);
            RawEvent up = raw;
            up.kind = RawKind::Up;
            // The result is false either way, so the new press stays queued. When the old touch
            // could end, the finger is unknown next frame and the press starts a fresh touch; when
            // it began this very frame, the same step repeats next frame.
            return Apply(up, dt) && false;
        }
        Touch touch;
        touch.fingerId = AllocateFingerId();
        touch.position = touch.startPosition = raw.position;
        touch.phase = TouchPhase::Began;
        touch.deltaTime = dt;
        m_fingerIds[raw.deviceFinger] = touch.fingerId;
        m_touches.push_back(touch);
        Emit({PointerKind::Down, touch.fingerId, touch.position, {}});
        return true;
    }
    if (known == m_fingerIds.end()) return true;  // motion or release of a finger we never saw go down
    Touch* touch = TouchOf(known->second);
    if (!touch) {
        m_fingerIds.erase(known);
        return true;
    }
    if (raw.kind == RawKind::Move) {
        const glm::vec2 delta = raw.position - touch->position;
        // A move to the same spot leaves the touch stationary and raises no drag.
        if (delta == glm::vec2(0.0f)) return true;
        // Moves add up over the frame while each drag event carries its own step: x from 0 to 3 to
        // 5 emits 3 and then 2, and deltaPosition ends at 5.
        touch->deltaPosition += delta;
        touch->position = raw.position;
        // A touch that moves in its first frame stays "began", so readers of the phase do not miss
        // the start.
        if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        Emit({PointerKind::Drag, touch->fingerId, touch->position, delta});
        return true;
    }
    // Up or cancel: a touch that began this frame keeps "began" and ends next frame.
    if (touch->phase == TouchPhase::Began) return false;
    const bool cancel = raw.kind == RawKind::Cancel;
    // A cancel is queued without a position, so the last known one is kept; using the entry's
    // would make the touch jump to the origin.
    if (!cancel) {
        touch->deltaPosition += raw.position - touch->position;
        touch->position = raw.position;
    }
    touch->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
    Emit({cancel ? PointerKind::Cancel : PointerKind::Up, touch->fingerId, touch->position, {}});
    m_fingerIds.erase(known);
    return true;
}

}  // namespace skirmish::platform

/*
 * Finds the widgets of a scene that a pointer could not reach at a given screen size. The draw
 * list supplies the rectangles; items without a usable receiver or with no opacity are dropped,
 * and the rest are checked against the screen edges and then probed with the input system's own
 * hit test. A hit counts for a widget when it lands on the widget or on something below it in the
 * hierarchy. Each drawn item adds at most one line to the result, naming it by its full path.
 */
#include "support/UiCoverage.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerReceiver.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiLayout.h"

#include <fmt/format.h>

namespace skirmish::testing {
namespace {

using platform::SceneObject;

// Climbs the parents and puts each name in front, so a button in a panel on a canvas reads
// "Canvas/Panel/Button".
std::string PathOf(const SceneObject& object) {
    std::string path = object.Name();
    for (const platform::Transform* t = object.GetTransform().Parent(); t; t = t->Parent())
        path = t->Object().Name() + "/" + path;
    return path;
}

// The walk starts at the object itself, so an object is within itself as well as within each of
// its ancestors.
bool IsWithin(const SceneObject& object, const SceneObject& ancestor) {
    for (const platform::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (&t->Object() == &ancestor) return true;
    }
    return false;
}

// One usable receiver is enough, even if others on the same object are disabled. Null means the
// object takes no input now, and the caller skips it.
const platform::PointerReceiver* OperableReceiver(const SceneObject& object) {
    for (const platform::PointerReceiver* receiver : object.GetComponents<platform::PointerReceiver>()) {
        if (receiver->IsActiveAndEnabled() && receiver->IsInteractable() &&
            platform::EffectiveInteractable(object))
            return receiver;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> UntappableWidgets(platform::Runtime& runtime, glm::vec2 screenSize,
                                           const SceneObject* within) {
    platform::RuntimeScope scope(runtime);
    const platform::UiInput& input = platform::UiInput::Of(runtime);
    std::vector<std::string> faults;
    const std::string size = fmt::format("{}x{}", screenSize.x, screenSize.y);
    for (const platform::UiDrawItem& item : platform::BuildDrawList(runtime.GetScene(), screenSize)) {
        if (!OperableReceiver(*item.object) || item.alpha <= 0.0f) continue;
        if (within && !IsWithin(*item.object, *within)) continue;
        const platform::ScreenRect& rect = item.rect;
        // Must come before the edge check below, or a full-screen receiver reaching past the edges
        // would be reported as off the screen.
        if (rect.min.x <= 0.5f && rect.min.y <= 0.5f && rect.max.x >= screenSize.x - 0.5f &&
            rect.max.y >= screenSize.y - 0.5f)
            continue;
        // Half a unit of slack forgives layout rounding: on a screen 1280 wide, a right edge at
        // 1280.4 passes and one at 1280.6 is a fault.
        if (rect.min.x < -0.5f || rect.min.y < -0.5f || rect.max.x > screenSize.x + 0.5f ||
            rect.max.y > screenSize.y + 0.5f) {
            faults.push_back(fmt::format("{} at {} reaches off the screen ({:.0f},{:.0f})-({:.0f},{:.0f})",
                                         PathOf(*item.object), size, rect.min.x, rect.min.y, rect.max.x,
                                         rect.max.y));
            continue;
        }
        // A grid close to the edges: a box over a button's corner is as bad as one over its middle.
        bool covered = false;
        // i % 3 picks the column and i / 3 the row. For a 100 by 50 widget at the origin, i = 5
        // gives column 2 and row 1, which is the point (94, 25).
        for (int i = 0; i < 9 && !covered; ++i) {
            constexpr float kAt[] = {0.06f, 0.5f, 0.94f};
            const glm::vec2 point = rect.min + glm::vec2(kAt[i % 3], kAt[i / 3]) * rect.Size();
            const SceneObject* hit = input.HitObject(point, screenSize);
            // A label or icon inside a button may take the hit, so descendants count as the
            // widget. A null hit is a fault too and is reported as "nothing".
            if (hit && IsWithin(*hit, *item.object)) continue;
            faults.push_back(fmt::format("{} at {} is covered at ({:.0f},{:.0f}) by {}", PathOf(*item.object),
                                         size, point.x, point.y,
                                         hit ? PathOf(*hit) : std::string("nothing")));
            break;
        }
    }
    return faults;
}

}  // namespace skirmish::testing

/*
 * Computes where widgets sit on the screen and in what order they are drawn. A Frame is carried
 * down from the root canvas, and ChildFrame derives each child's from its parent's, either by
 * anchors or by its place in a stacking list. Visit does this for a whole canvas and emits draw
 * items, while FrameOf follows the single path to one object for the rectangle and point queries.
 * Opacity group state is gathered alongside, downwards in Visit and upwards in GroupsUpFrom.
 * Nothing is cached, so each call reflects the current scene.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ListContainer.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace skirmish::platform {
namespace {

// A widget's rectangle in its own local space, and how that space maps to screen pixels
// (screen = offset + scale * local).
struct Frame {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};

    glm::vec2 ToScreen(glm::vec2 p) const { return offset + scale * p; }
    ScreenRect Screen() const {
        const glm::vec2 a = ToScreen(min);
        const glm::vec2 b = ToScreen(max);
        // A negative scale swaps the corners, so they are sorted again to keep min below max.
        return {glm::min(a, b), glm::max(a, b)};
    }
};

// The layout components of one object, found in one pass by exact type (these types are
// final), because the draw list visits every widget each frame.
struct Parts {
    const UiRect* rect = nullptr;
    const Canvas* canvas = nullptr;
    const ListContainer* list = nullptr;
    bool hasGroups = false;
};

// The first component of each type wins. Opacity groups are only flagged, since an object may
// carry several and ApplyGroups goes through them itself.
Parts PartsOf(const SceneObject& object) {
    Parts parts;
    for (const auto& component : object.Components()) {
        if (component->IsBeingDestroyed()) continue;
        const ComponentTypeInfo* type = &component->TypeInfo();
        if (type == &TypeInfoOf<UiRect>()) {
            if (!parts.rect) parts.rect = static_cast<const UiRect*>(component.get());
        } else if (type == &TypeInfoOf<Canvas>()) {
            if (!parts.canvas) parts.canvas = static_cast<const Canvas*>(component.get());
        } else if (type == &TypeInfoOf<ListContainer>()) {
            if (!parts.list) parts.list = static_cast<const ListContainer*>(component.get());
        } else if (type == &TypeInfoOf<OpacityGroup>()) {
            parts.hasGroups = true;
        }
    }
    return parts;
}

bool IsLiveCanvas(const SceneObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsActiveAndEnabled();
}

Frame RootFrame(const Canvas& canvas, glm::vec2 screenSize) {
    const float scale = canvas.ScaleFor(screenSize);
    Frame frame;
    // The canvas covers the whole screen in its own units: 1920 x 1080 pixels at scale 2 gives a
    // frame of 960 x 540. A UiRect or local scale on the root object plays no part.
    frame.max = screenSize / scale;
    frame.scale = glm::vec2(scale);
    return frame;
}

// Null means the children are placed by their anchors: there is no list, it is disabled, or its
// layout is None.
const ListContainer* StackingList(const ListContainer* list) {
    return list && list->Enabled() && list->layout != ListLayout::None ? list : nullptr;
}

// How far along a stacking list a child reaches, spacing included.
float StackExtent(const ListContainer& list, const UiRect& rect) {
    // Taken from sizeDelta alone, so a child's local scale does not change the room it gets. The
    // spacing after the last child is harmless because the offset is used only to place later
    // ones.
    const float extent = list.layout == ListLayout::Vertical ? rect.sizeDelta.y : rect.sizeDelta.x;
    return extent + list.spacing;
}

// Inactive children leave no gap in the stack, and neither do children without a UiRect.
bool TakesPartInStack(const SceneObject& object, const UiRect* rect) {
    return rect && object.ActiveSelf() && !object.IsBeingDestroyed();
}

// The child's frame inside its parent's; `stackOffset` is how far earlier siblings of a
// stacking list reach.
Frame ChildFrame(const Frame& parent, const SceneObject& child, const UiRect* rect,
                 const ListContainer* stack, float stackOffset) {
    // An object without a UiRect is transparent to layout: it passes on its parent's frame, and
    // its own local scale is ignored.
    if (!rect) return parent;
    glm::vec2 min;
    glm::vec2 max;
    if (stack) {
        const float pad = stack->padding;
        if (stack->layout == ListLayout::Vertical) {
            // Y points up, so a vertical list fills from the top edge down. In a parent from 0 to
            // 300 with padding 10 and spacing 5, two children of height 40 get 250 to 290 and
            // then, at offset 45, 205 to 245. Across the stack they stretch to the padded width;
            // anchors and anchoredPosition are not used.
            const float top = parent.max.y - pad - stackOffset;
            min = {parent.min.x + pad, top - rect->sizeDelta.y};
            max = {parent.max.x - pad, top};
        } else {
            const float left = parent.min.x + pad + stackOffset;
            min = {left, parent.min.y + pad};
            max = {left + rect->sizeDelta.x, parent.max.y - pad};
        }
    } else {
        const glm::vec2 parentSize = parent.max - parent.min;
        const glm::vec2 anchorLow = parent.min + rect->anchorMin * parentSize;
        const glm::vec2 anchorHigh = parent.min + rect->anchorMax * parentSize;
        // sizeDelta is added to the span between the anchors. In a parent from 0 to 200, both
        // anchors at 0.5, size 40, pivot 0.5 and position 10 put the pivot at 110 and the edges at
        // 90 and 130. Anchors 0 and 1 with a sizeDelta of -20 stretch it from 10 to 190.
        const glm::vec2 size = (anchorHigh - anchorLow) + rect->sizeDelta;
        const glm::vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * rect->pivot + rect->anchoredPosition;
        min = pivotAt - size * rect->pivot;
        max = min + size;
    }
    const glm::vec2 pivotAt = min + (max - min) * rect->pivot;
    const glm::vec3 localScale = child.GetTransform().LocalScale();
    Frame frame;
    frame.min = min;
    frame.max = max;
    frame.scale = parent.scale * glm::vec2(localScale.x, localScale.y);
    // Chosen so that the pivot lands on the same screen point as in the parent's frame, which
    // makes scaling happen around it. With an unscaled parent, pivot 110 and local scale 2 the
    // offset is -110, so edges 90 and 130 map to 70 and 150.
    frame.offset = parent.ToScreen(pivotAt) - frame.scale * pivotAt;
    return frame;
}

// Adds up the earlier siblings in child order and stops at the child itself. The child must have a
// parent, which holds for the objects FrameOf passes in, as they lie below the root.
float StackOffsetOf(const SceneObject& child, const ListContainer& list) {
    float offset = 0.0f;
    const Transform* parent = child.GetTransform().Parent();
    for (const Transform* sibling : parent->Children()) {
        if (&sibling->Object() == &child) break;
        const UiRect* rect = PartsOf(sibling->Object()).rect;
        if (TakesPartInStack(sibling->Object(), rect)) offset += StackExtent(list, *rect);
    }
    return offset;
}

std::optional<Frame> FrameOf(const SceneObject& object, glm::vec2 screenSize) {
    const Canvas* root = RootCanvasOf(object);
    if (!root) return std::nullopt;
    std::vector<const SceneObject*> chain;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        chain.push_back(&t->Object());
        if (&t->Object() == &root->Object()) break;
    }
    Frame frame = RootFrame(*root, screenSize);
    // The chain was collected from the object upwards, so it is walked in reverse; + 1 skips the
    // root, whose frame is already made. For the root itself the loop does not run.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        const SceneObject& parent = (*it)->GetTransform().Parent()->Object();
        const ListContainer* stack = StackingList(PartsOf(parent).list);
        const float offset = stack ? StackOffsetOf(**it, *stack) : 0.0f;
        frame = ChildFrame(frame, **it, PartsOf(**it).rect, stack, offset);
    }
    return frame;
}

struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksPointer = true;
};

void ApplyGroups(const SceneObject& object, GroupState& state) {
    for (const auto& component : object.Components()) {
        if (component->IsBeingDestroyed() || &component->TypeInfo() != &TypeInfoOf<OpacityGroup>()) continue;
        const auto* group = static_cast<const OpacityGroup*>(component.get());
        if (!group->Enabled()) continue;
        // Nested groups multiply, so 0.5 inside 0.5 gives 0.25, while a single false in either
        // flag wins for everything below.
        state.alpha *= group->Alpha();
        state.interactable = state.interactable && group->interactable;
        state.blocksPointer = state.blocksPointer && group->blocksPointer;
    }
}

GroupState GroupsUpFrom(const SceneObject& object) {
    const Canvas* root = RootCanvasOf(object);
    GroupState state;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        ApplyGroups(t->Object(), state);
        // The root canvas is the last object counted, matching Visit, which starts there. Without
        // a live canvas the walk goes on to the top of the hierarchy.
        if (root && &t->Object() == &root->Object()) break;
    }
    return state;
}

// Emits the object before its children, so children and later siblings are drawn on top. The group
// state is passed by value, so what one branch applies does not leak into its siblings.
void Visit(SceneObject& object, const Parts& parts, Canvas& canvas, const Frame& frame, GroupState state,
           int depth, std::vector<UiDrawItem>& out) {
    if (parts.hasGroups) ApplyGroups(object, state);
    out.push_back({&object, &canvas, frame.Screen(), frame.scale, state.alpha, state.interactable,
                   state.blocksPointer, depth});
    const ListContainer* stack = StackingList(parts.list);
    float stackOffset = 0.0f;
    for (Transform* childTransform : object.GetTransform().Children()) {
        SceneObject& child = childTransform->Object();
        if (!child.ActiveSelf() || child.IsBeingDestroyed()) continue;
        const Parts childParts = PartsOf(child);
        // A disabled nested canvas hides its whole subtree. An enabled one is drawn as an ordinary
        // child under the root canvas.
        if (childParts.canvas && !childParts.canvas->Enabled()) continue;
        const Frame childFrame = ChildFrame(frame, child, childParts.rect, stack, stackOffset);
        // Advanced after the child's frame is computed, so the offset covers earlier children
        // only.
        if (stack && TakesPartInStack(child, childParts.rect))
            stackOffset += StackExtent(*stack, *childParts.rect);
        Visit(child, childParts, canvas, childFrame, state, depth + 1, out);
    }
}

}  // namespace

Canvas* RootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        // No break here: a later match overwrites an earlier one, so the outermost live canvas is
        // returned.
        if (IsLiveCanvas(t->Object())) root = t->Object().GetComponent<Canvas>();
    }
    return root;
}

std::optional<ScreenRect> ScreenRectOf(const SceneObject& object, glm::vec2 screenSize) {
    auto frame = FrameOf(object, screenSize);
    if (!frame) return std::nullopt;
    return frame->Screen();
}

std::optional<glm::vec2> ScreenPointToLocal(const SceneObject& object, glm::vec2 screenPoint,
                                            glm::vec2 screenSize) {
    auto frame = FrameOf(object, screenSize);
    // A zero scale collapses the widget to a line or a point, and the mapping cannot be inverted.
    if (!frame || frame->scale.x == 0.0f || frame->scale.y == 0.0f) return std::nullopt;
    const glm::vec2 local = (screenPoint - frame->offset) / frame->scale;
    const UiRect* rect = object.GetComponent<UiRect>();
    const glm::vec2 pivot = rect ? rect->pivot : glm::vec2(0.5f);
    // The result is relative to the pivot, in the widget's unscaled units. With edges 90 and 130,
    // pivot at 110, scale 2 and offset -110, screen x 150 maps to 130 and the result is 20.
    // Without a UiRect the centre of the inherited frame is used.
    return local - (frame->min + (frame->max - frame->min) * pivot);
}

float EffectiveAlpha(const SceneObject& object) {
    return GroupsUpFrom(object).alpha;
}
bool EffectiveInteractable(const SceneObject& object) {
    return GroupsUpFrom(object).interactable;
}
bool EffectiveBlocksPointer(const SceneObject& object) {
    return GroupsUpFrom(object).blocksPointer;
}

std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
        // Nested canvases are left out because their root's Visit already draws them; listing them
        // would draw them twice.
        if (canvas->IsActiveAndEnabled() && RootCanvasOf(canvas->Object()) == canvas) roots.push_back(canvas);
    }
    // Lower sortOrder is drawn first and so lies behind. The sort is stable, so canvases with
    // equal values keep the order in which the scene returned them.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

void AppendDrawList(Canvas& canvas, glm::vec2 screenSize, std::vector<UiDrawItem>& out) {
    Visit(canvas.Object(), PartsOf(canvas.Object()), canvas, RootFrame(canvas, screenSize), GroupState{}, 0,
          out);
}

std::vector<UiDrawItem> BuildDrawList(const Scene& scene, glm::vec2 screenSize) {
    std::vector<UiDrawItem> out;
    for (Canvas* canvas : CanvasesInDrawOrder(scene)) AppendDrawList(*canvas, screenSize, out);
    return out;
}

}  // namespace skirmish::platform

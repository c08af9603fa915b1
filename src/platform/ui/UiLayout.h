#pragma once
// One layout for input and drawing: where every widget is on a screen of a given size, in
// which order widgets are drawn (and so which one a finger hits), and the opacity and input
// state that opacity groups pass down.
//
// Screen rectangles are in screen pixels with the origin at the lower-left corner and +Y up.
// A root canvas (one without a canvas above it) fills the screen; a canvas inside another is
// laid out and ordered like any other widget. Objects without a UiRect take their parent's
// rectangle. Draw order: canvases by sortOrder (equal orders in scene order), inside a canvas
// parents before children and earlier siblings before later ones, so later ones are on top.
//
// Drawing a frame: for each item of BuildDrawList, draw the object's enabled Image (colour,
// sprite, fill) or Text (Runs(), sizes times item.scale) inside item.rect with its colour's
// alpha times item.alpha; an open Dropdown's rows go at its OptionRect after everything else.
#include <glm/vec2.hpp>

#include <optional>
#include <vector>

namespace skirmish::platform {

class Canvas;
class Scene;
class SceneObject;

struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    // Edges included on the low side, excluded on the high side, so neighbours never share a point.
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One live object of a canvas, as drawn.
struct UiDrawItem {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;
    ScreenRect rect;
    glm::vec2 scale{1.0f};  // screen pixels per reference pixel here (canvas and transform scales)
    float alpha = 1.0f;     // product of the opacity groups from here up to the canvas
    bool interactable = true;
    bool blocksPointer = true;
    int depth = 0;  // 0 for the canvas object
};

// The canvas that is the root of the object's UI tree, or none.
Canvas* RootCanvasOf(const SceneObject& object);
// The object's rectangle on a screen of this size; none outside any canvas.
std::optional<ScreenRect> ScreenRectOf(const SceneObject& object, glm::vec2 screenSize);
// A screen point in the object's own reference pixels, measured from its pivot (for moving a
// pop-up under a finger); none outside any canvas.
std::optional<glm::vec2> ScreenPointToLocal(const SceneObject& object, glm::vec2 screenPoint,
                                            glm::vec2 screenSize);

// Combined opacity-group state from the object up to its canvas.
float EffectiveAlpha(const SceneObject& object);
bool EffectiveInteractable(const SceneObject& object);
bool EffectiveBlocksPointer(const SceneObject& object);

// Root canvases that are live, back to front.
std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene);
// Every active object of every live canvas, back to front.
std::vector<UiDrawItem> BuildDrawList(const Scene& scene, glm::vec2 screenSize);
void AppendDrawList(Canvas& canvas, glm::vec2 screenSize, std::vector<UiDrawItem>& out);

}  // namespace skirmish::platform

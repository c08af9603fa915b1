/*
 * Turns the widgets of a scene into ImGui draw commands. DrawWidgets walks the items from
 * BuildDrawList, converts each item's rectangle to ImGui units once, and hands its active
 * components to painters looked up by exact type. The drawing functions take that box, the item's
 * alpha and the shared context, and append to the context's list. Components without a painter are
 * passed over, and painters marked onTop wait until the walk is finished.
 */
#include "platform/render/WidgetDraw.h"

#include "platform/core/Scene.h"
#include "platform/render/IconDraw.h"
#include "platform/ui/ButtonIcon.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiLayout.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace skirmish::platform {
namespace {

struct Box {
    ImVec2 min, max;
};

// Flips y as well as scaling, so the rectangle's upper edge (max.y) becomes the box's min.y. On a
// screen 720 pixels high with pixelScale 2, y from 100 to 140 becomes 290 to 310.
Box ToImGui(const ScreenRect& rect, const WidgetDrawContext& c) {
    const float s = c.pixelScale;
    return {ImVec2(rect.min.x / s, (c.screenHeight - rect.max.y) / s),
            ImVec2(rect.max.x / s, (c.screenHeight - rect.min.y) / s)};
}

// The item's alpha multiplies the colour's own: 0.5 on a colour with alpha 0.5 gives 0.25.
ImU32 Color(const glm::vec4& color, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a * alpha));
}

// Pressed controls darken and disabled ones fade, so a touch shows it landed.
glm::vec4 StateTint(const SceneObject& object, glm::vec4 color) {
    if (const auto* selectable = object.GetComponent<Selectable>()) {
        // Tested before the press, so a disabled control fades and is never darkened as well.
        if (!selectable->IsInteractable()) return color * glm::vec4(1.0f, 1.0f, 1.0f, 0.5f);
        if (selectable->IsPressed()) return color * glm::vec4(0.78f, 0.78f, 0.78f, 1.0f);
    }
    return color;
}

void DrawRadial(ImDrawList& list, const Box& box, float amount, bool anticlockwise, ImU32 color) {
    const ImVec2 center((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
    // Half the diagonal, so the arc reaches the corners: a 60 by 80 box gets a radius of 50.
    const float radius = std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) * 0.5f;
    // Clockwise from the top; clipped to the box so the corners fill like a square.
    const float start = -glm::half_pi<float>();
    // With y growing downwards a positive sweep runs clockwise. An amount of 0.25 sweeps a quarter
    // turn, from the top to the right-hand side.
    const float sweep = glm::two_pi<float>() * amount * (anticlockwise ? -1.0f : 1.0f);
    // The last argument intersects this clip with the one already in force, so a wedge cannot
    // escape an outer clip.
    list.PushClipRect(box.min, box.max, true);
    // The centre has to be part of the path; the arc alone would fill a segment cut off by a
    // straight chord, not a wedge.
    list.PathLineTo(center);
    list.PathArcTo(center, radius, start, start + sweep, 48);
    list.PathFillConvex(color);
    list.PopClipRect();
}

void DrawImage(const Image& image, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    const glm::vec4 color = StateTint(image.Object(), image.color);
    const ImU32 col = Color(color, item.alpha);
    const float amount = image.FillAmount();
    // Starts as the whole box; the linear fills then move just one edge of it.
    Box fill = box;
    switch (image.fillMethod) {
        case ImageFillMethod::None:
            break;
        case ImageFillMethod::Horizontal: {
            // For a box from x 100 to 300 and an amount of 0.25, w is 50: the fill covers 100 to
            // 150, or 250 to 300 with fillFromEnd.
            const float w = (box.max.x - box.min.x) * amount;
            if (image.fillFromEnd)
                fill.min.x = box.max.x - w;
            else
                fill.max.x = box.min.x + w;
            break;
        }
        case ImageFillMethod::Vertical: {
            // For a box from y 100 to 200 and an amount of 0.3, h is 30: the fill covers 170 to
            // 200, or 100 to 130 with fillFromEnd.
            const float h = (box.max.y - box.min.y) * amount;
            // ImGui's y grows downwards: "from the bottom" keeps the lower edge.
            if (image.fillFromEnd)
                fill.max.y = box.min.y + h;
            else
                fill.min.y = box.max.y - h;
            break;
        }
        case ImageFillMethod::Radial360:
            // The wedge is drawn in the plain tinted colour without the sprite, so this case
            // returns before the texture lookup.
            if (amount > 0.0f) DrawRadial(*c.list, box, amount, image.fillFromEnd, col);
            return;
    }
    // Besides skipping an empty fill, this stops a box of zero width or height before the
    // divisions by w and h below.
    if (fill.max.x <= fill.min.x || fill.max.y <= fill.min.y) return;
    // The texture callback is optional. A missing callback, an empty sprite name and a sprite
    // without a picture all end as 0, which draws a flat rectangle.
    const unsigned int texture = image.sprite.empty() || !c.texture ? 0u : c.texture(image.sprite);
    if (texture == 0) {
        c.list->AddRectFilled(fill.min, fill.max, col);
        return;
    }
    // The visible part of the picture matches the filled part of the box.
    const float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
    // Crops the picture instead of squeezing it: a fill from x 100 to 150 in a box from 100 to 300
    // takes u from 0 to 0.25.
    const ImVec2 uv0((fill.min.x - box.min.x) / w, (fill.min.y - box.min.y) / h);
    const ImVec2 uv1((fill.max.x - box.min.x) / w, (fill.max.y - box.min.y) / h);
    // The texture number is widened to pointer size first, so that the cast also works where
    // ImTextureID is a pointer.
    c.list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), fill.min, fill.max,
                     uv0, uv1, col);
}

// Shared by DrawText and DrawInputField, so the caret is measured with the same layout the text is
// drawn with. An item scale of 3 at pixelScale 2 gives a sizeScale of 1.5, which turns a font size
// of 20 into 30 ImGui units.
TextBox TextBoxFor(const Text& text, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    TextBox textBox;
    textBox.min = box.min;
    textBox.max = box.max;
    textBox.alignment = text.alignment;
    textBox.wrap = text.wrap;
    textBox.sizeScale = item.scale.y / c.pixelScale;
    textBox.alpha = item.alpha;
    return textBox;
}

void DrawText(const Text& text, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    DrawTextRuns(*c.list, c.fonts, text.Runs(), TextBoxFor(text, box, item, c));
}

void DrawToggle(const Toggle& toggle, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    const float alpha = item.alpha;
    // A box at the left edge; the check fills it when on.
    const float side = std::min(box.max.y - box.min.y, 28.0f);
    // Centres the square vertically: in a box from y 100 to 140 the side is capped at 28, so it
    // spans 106 to 134.
    const ImVec2 min(box.min.x + 2.0f, (box.min.y + box.max.y - side) * 0.5f);
    const ImVec2 max(min.x + side, min.y + side);
    c.list->AddRect(min, max, Color(glm::vec4(1.0f), alpha), 3.0f, 0, 2.0f);
    if (toggle.IsOn()) {
        // Leaves a gap on every side so the outline stays visible around the check; a side of 28
        // gives an inset of about 6.
        const float inset = side * 0.22f;
        c.list->AddRectFilled(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
                              Color(glm::vec4(0.35f, 0.85f, 0.45f, 1.0f), alpha), 2.0f);
    }
}

void DrawSlider(const Slider& slider, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    const float alpha = item.alpha;
    const float t = slider.NormalizedValue();
    const bool vertical =
        slider.direction == SliderDirection::BottomToTop || slider.direction == SliderDirection::TopToBottom;
    // Reversed means the value grows leftwards or downwards. For a box from y 100 to 300 and t at
    // 0.25, BottomToTop puts the knob at 250 and TopToBottom at 150.
    const bool reversed =
        slider.direction == SliderDirection::RightToLeft || slider.direction == SliderDirection::TopToBottom;
    const ImVec2 mid((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f);
    ImVec2 knob;
    if (!vertical) {
        // For a box from x 100 to 300 and t at 0.25, x is 150, or 250 when reversed.
        const float x =
            reversed ? box.max.x - (box.max.x - box.min.x) * t : box.min.x + (box.max.x - box.min.x) * t;
        c.list->AddRectFilled(ImVec2(box.min.x, mid.y - 3.0f), ImVec2(box.max.x, mid.y + 3.0f),
                              Color(glm::vec4(0.2f, 0.2f, 0.2f, 0.8f), alpha), 3.0f);
        // The coloured part joins the knob to the end where the value is lowest, which is the
        // right end when reversed.
        c.list->AddRectFilled(ImVec2(reversed ? x : box.min.x, mid.y - 3.0f),
                              ImVec2(reversed ? box.max.x : x, mid.y + 3.0f),
                              Color(glm::vec4(0.9f, 0.7f, 0.2f, 1.0f), alpha), 3.0f);
        knob = ImVec2(x, mid.y);
    } else {
        // Bottom to top means a larger value is higher up, a smaller ImGui y.
        const float y =
            reversed ? box.min.y + (box.max.y - box.min.y) * t : box.max.y - (box.max.y - box.min.y) * t;
        c.list->AddRectFilled(ImVec2(mid.x - 3.0f, box.min.y), ImVec2(mid.x + 3.0f, box.max.y),
                              Color(glm::vec4(0.2f, 0.2f, 0.2f, 0.8f), alpha), 3.0f);
        knob = ImVec2(mid.x, y);
    }
    // Drawn last so it lies over the track. The knob is the only part that shows the pressed or
    // disabled state.
    c.list->AddCircleFilled(knob, 9.0f, Color(StateTint(slider.Object(), glm::vec4(1.0f)), alpha));
}

void DrawInputField(const InputField& field, const Box& box, const UiDrawItem& item,
                    const WidgetDrawContext& c) {
    // A field with its own text component shows through it; the caret is ours either way, and
    // is measured with the font and layout of whatever draws the text.
    const Text* own = field.textComponent.Get();
    // Size for a field without a text component: 16 units, scaled to the screen and then to ImGui
    // units.
    const float size = 16.0f * item.scale.y / c.pixelScale;
    const std::string shown = field.DisplayText();
    ImFont* font = c.fonts.For(false, size);
    if (!font) return;
    const ImVec2 origin(box.min.x + 6.0f, (box.min.y + box.max.y - size) * 0.5f);
    if (!own) {
        // Keeps text longer than the field from spilling over its neighbours.
        c.list->PushClipRect(box.min, box.max, true);
        c.list->AddText(font, size, origin, Color(glm::vec4(1.0f), item.alpha), shown.c_str());
        c.list->PopClipRect();
    }
    if (!field.IsFocused()) return;
    // The caret's place for text drawn here: the measured width of the shown string past the
    // origin. FLT_MAX and 0 mean no width limit and no wrapping.
    TextEnd end{ImVec2(origin.x + font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.c_str()).x, origin.y), size};
    const glm::vec2 screen(c.screenWidth, c.screenHeight);
    // The text component may sit on another object with its own rectangle, so that one is used
    // rather than the field's box. If it has no rectangle, the position computed above stands.
    if (const auto rect = own ? ScreenRectOf(own->Object(), screen) : std::nullopt) {
        const TextBox textBox = TextBoxFor(*own, ToImGui(*rect, c), item, c);
        // The last argument is the component's font size in ImGui units, on the same scale as its
        // runs.
        end = TextEndOf(c.fonts, own->Runs(), textBox, own->fontSize * textBox.sizeScale);
    }
    const float x = std::clamp(end.pen.x + 1.0f, box.min.x + 2.0f, box.max.x - 2.0f);
    c.list->AddLine(ImVec2(x, end.pen.y), ImVec2(x, end.pen.y + end.height),
                    Color(glm::vec4(1.0f), item.alpha), 2.0f);
}

// The box goes unused because each row brings its own rectangle from the dropdown. A closed list
// draws nothing.
void DrawDropdownList(const Dropdown& dropdown, const Box&, const UiDrawItem& item,
                      const WidgetDrawContext& c) {
    if (!dropdown.IsExpanded() || !c.fonts.regular) return;
    const float alpha = item.alpha;
    const auto& options = dropdown.Options();
    const glm::vec2 screenSize(c.screenWidth, c.screenHeight);
    for (std::size_t i = 0; i < options.size(); ++i) {
        // The rows sit where the UI layer hit-tests them.
        const auto rect = dropdown.OptionRect(static_cast<int>(i), screenSize);
        if (!rect) continue;
        const Box row = ToImGui(*rect, c);
        const float rowHeight = row.max.y - row.min.y;
        const bool chosen = static_cast<int>(i) == dropdown.Value();
        c.list->AddRectFilled(
            row.min, row.max,
            Color(chosen ? glm::vec4(0.3f, 0.4f, 0.6f, 0.95f) : glm::vec4(0.12f, 0.12f, 0.15f, 0.95f),
                  alpha));
        // The text follows the row height up to a limit: a row of 30 gives 18, a row of 40 gives
        // 22 instead of 24.
        const float size = std::min(rowHeight * 0.6f, 22.0f);
        c.list->AddText(c.fonts.regular, size,
                        ImVec2(row.min.x + 8.0f, row.min.y + (rowHeight - size) * 0.5f),
                        Color(glm::vec4(1.0f), alpha), options[i].c_str());
    }
}

void DrawIcon(const ButtonIcon& icon, const Box& box, const UiDrawItem& item, const WidgetDrawContext& c) {
    DrawButtonIcon(icon, box.min, box.max, item.alpha, *c.list);
}

// One drawing function per widget type, found by the component's exact type.
struct WidgetPainter {
    // A plain function pointer with the component type erased; Painter supplies the cast back to
    // the real class.
    void (*draw)(const Component&, const Box&, const UiDrawItem&, const WidgetDrawContext&) = nullptr;
    // Drawn after every other widget, so an open list covers what lies below it.
    bool onTop = false;
};

// Wraps a typed drawing function in a lambda without captures, which converts to the plain
// pointer. The static_cast is unchecked, so T must be the class whose typeid the painter is stored
// under.
template <typename T, void (*Draw)(const T&, const Box&, const UiDrawItem&, const WidgetDrawContext&)>
WidgetPainter Painter(bool onTop = false) {
    return {[](const Component& component, const Box& box, const UiDrawItem& item,
               const WidgetDrawContext& c) { Draw(static_cast<const T&>(component), box, item, c); },
            onTop};
}

// The table is built on the first call and not changed afterwards, so the returned pointer stays
// valid. A class derived from one of these widgets is not found under its base and needs an entry
// of its own.
const WidgetPainter* PainterFor(const Component& component) {
    static const std::unordered_map<std::type_index, WidgetPainter> painters = {
        {typeid(Image), Painter<Image, DrawImage>()},
        {typeid(Text), Painter<Text, DrawText>()},
        {typeid(ButtonIcon), Painter<ButtonIcon, DrawIcon>()},
        {typeid(Toggle), Painter<Toggle, DrawToggle>()},
        {typeid(Slider), Painter<Slider, DrawSlider>()},
        {typeid(InputField), Painter<InputField, DrawInputField>()},
        {typeid(Dropdown), Painter<Dropdown, DrawDropdownList>(true)},
    };
    // Applied to a reference, typeid gives the component's run-time type, not Component.
    auto it = painters.find(std::type_index(typeid(component)));
    return it == painters.end() ? nullptr : &it->second;
}

}  // namespace

void DrawWidgets(const Scene& scene, const WidgetDrawContext& c) {
    if (!c.list) return;
    // Holds pointers into the scene and into the items vector, so neither may change until the
    // last loop has run.
    struct Later {
        const WidgetPainter* painter;
        const Component* component;
        const UiDrawItem* item;
        Box box;
    };
    std::vector<Later> onTop;
    const auto items = BuildDrawList(scene, glm::vec2(c.screenWidth, c.screenHeight));
    for (const UiDrawItem& item : items) {
        // A fully faded item is dropped with all its components, an open dropdown list included.
        if (item.alpha <= 0.0f) continue;
        const Box box = ToImGui(item.rect, c);
        for (const auto& component : item.object->Components()) {
            if (!component->IsActiveAndEnabled()) continue;
            const WidgetPainter* painter = PainterFor(*component);
            if (!painter) continue;
            if (painter->onTop) {
                // The address of item stays good because the loop refers to the vector's own
                // elements and the vector is not resized.
                onTop.push_back({painter, component.get(), &item, box});
            } else {
                painter->draw(*component, box, item, c);
            }
        }
    }
    // Keeps the order of the walk, so of two open lists the later one covers the earlier.
    for (const Later& later : onTop) later.painter->draw(*later.component, later.box, *later.item, c);
}

}  // namespace skirmish::platform

#pragma once
// Draws the state of the UI widgets (platform/ui) with ImGui draw lists, back to front.
#include "platform/render/TextDraw.h"

#include <functional>
#include <string>

namespace skirmish::platform {

class Scene;

struct WidgetDrawContext {
    ImDrawList* list = nullptr;
    TextFonts fonts;
    float screenWidth = 0.0f;   // drawable pixels
    float screenHeight = 0.0f;  // to turn lower-left screen points into ImGui's top-left ones
    float pixelScale = 1.0f;    // drawable pixels per ImGui unit
    std::function<unsigned int(const std::string&)> texture;  // 0 when the sprite has no picture
};

void DrawWidgets(const Scene& scene, const WidgetDrawContext& context);

}  // namespace skirmish::platform

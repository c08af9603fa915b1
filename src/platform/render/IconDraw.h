#pragma once
// The touch buttons' symbols, drawn from lines and shapes at any size (no pictures to ship):
// smaller and brighter while pressed, filled with the accent colour while toggled on.
#include <imgui.h>

namespace skirmish::platform {

class ButtonIcon;

// `min` and `max` are the widget's box in ImGui units (top-left origin).
void DrawButtonIcon(const ButtonIcon& icon, ImVec2 min, ImVec2 max, float alpha, ImDrawList& list);

}  // namespace skirmish::platform

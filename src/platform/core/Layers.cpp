/*
 * Maps layer names to indices and back through one fixed table.
 */
#include "platform/core/Layers.h"

#include <array>

namespace skirmish::platform {
namespace {

// The position is the layer number, so the order must match the constants in Layers.h; an empty
// string keeps the place of an unnamed layer.
constexpr std::array<std::string_view, kLayerCount> kNames = {
    "Default",
    "TransparentFX",
    "Ignore Raycast",
    "",
    "Water",
    "UI",
    "",
    "",
    "Player",
    "Remote",
    "AI",
    "Bullet",
    "Ragdoll",
    "Items",
    "Weapon",
    "Trigger",
    "Terrain",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

}  // namespace

std::optional<int> LayerFromName(std::string_view name) {
    // Otherwise "" would match the first unnamed entry, 3.
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < kLayerCount; ++i) {
        if (kNames[i] == name) return i;
    }
    return std::nullopt;
}

std::string_view LayerName(int layer) {
    return layer >= 0 && layer < kLayerCount ? kNames[layer] : "";
}

}  // namespace skirmish::platform

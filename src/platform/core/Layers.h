#pragma once
// Named object layers (0..31) and masks of them, as content files and ray queries use them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace skirmish::platform {

constexpr int kLayerCount = 32;

// The layer's index by name, or none for an unknown name.
std::optional<int> LayerFromName(std::string_view name);
// "" for an unnamed layer.
std::string_view LayerName(int layer);

constexpr std::uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
}
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

namespace layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;
constexpr int Player = 8;
constexpr int Remote = 9;
constexpr int AI = 10;
constexpr int Bullet = 11;
constexpr int Ragdoll = 12;
constexpr int Items = 13;
constexpr int Weapon = 14;
constexpr int Trigger = 15;
constexpr int Terrain = 16;
}  // namespace layers

}  // namespace skirmish::platform

#pragma once
// Sets up "walk the map" in a runtime: the map scene, its ladders and jump pads made live,
// the player body at the first spawn point and the touch controls shown.
#include "platform/core/AssetError.h"
#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

#include <string_view>

namespace skirmish {

class kx_FirstPersonController;

// A map runs inside a room (without one its round clock returns to the lobby): when the client
// is in none, makes an offline room of its own for `map`, choosing teams by itself when
// `autoTeam` is set and filling the room with bots when `withBots` is. False when that fails.
bool EnterPracticeRoom(platform::Runtime& runtime, std::string_view map, bool autoTeam = false,
                       bool withBots = false);

// Gives ladder- and pad-tagged volumes of the current scene their components.
void ActivateMapVolumes(platform::Scene& scene);

// Loads `map`, spawns `playerTemplate` and the touch canvas; the runtime needs the physics,
// UI, audio, render, net, match and player registrars.
platform::Expected<platform::Handle<kx_FirstPersonController>> SetUpWalkScene(
    platform::Runtime& runtime, std::string_view map, std::string_view playerTemplate = "Player1");

}  // namespace skirmish

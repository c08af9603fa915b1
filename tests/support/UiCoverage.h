#pragma once
// What a person could not tap: every live widget that takes fingers must lie on the screen
// and be the one a finger reaches at its centre and around it, not a panel drawn above it.
// Receivers that fill the whole screen (a look pad) sit behind the controls on purpose and
// are left out.
#include <glm/vec2.hpp>

#include <string>
#include <vector>

namespace skirmish::platform {
class Runtime;
class SceneObject;
}  // namespace skirmish::platform

namespace skirmish::testing {

// One line per fault, naming the widget and what covers it; empty when all can be tapped.
// With `within`, only the widgets inside that object (a modal notice) are checked.
std::vector<std::string> UntappableWidgets(platform::Runtime& runtime, glm::vec2 screenSize,
                                           const platform::SceneObject* within = nullptr);

}  // namespace skirmish::testing

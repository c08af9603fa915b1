#pragma once
// Per-instance changes to a nested template: an instance node's "overrides" maps a path inside
// the template ("." is its root) to object keys and component fields to set there, e.g.
//   {"template": "LobbyButton", "overrides": {"Label": {"Text": {"text": "QUIT"}}}}
// A path that reaches into a deeper template instance is handed on to that instance.
#include "platform/core/AssetError.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace skirmish::platform {

// Finds a template's parsed body by name; null when it cannot be loaded.
using TemplateLookup = std::function<const nlohmann::json*(std::string_view)>;

// Applies `overrides` to a copy of a template body. Errors carry `file` and paths under `jsonPath`.
Status ApplyTemplateOverrides(nlohmann::json& body, const nlohmann::json& overrides, const std::string& file,
                              const std::string& jsonPath, const TemplateLookup& lookup);

// The name an object description gives its object: its own, else its template's.
std::string DescribedName(const nlohmann::json& node, const TemplateLookup& lookup);

}  // namespace skirmish::platform

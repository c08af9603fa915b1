#pragma once
// The picture quality levels the renderer offers, lowest first: a stored quality setting is an
// index into this list, and the settings screens show these names.
#include <string>
#include <vector>

namespace skirmish::platform {

inline std::vector<std::string> QualityLevelNames() {
    return {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
}

}  // namespace skirmish::platform

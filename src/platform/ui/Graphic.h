#pragma once
// Something the renderer draws inside its widget's rectangle: the base of Text and Image.
#include "platform/core/Component.h"

#include <glm/vec4.hpp>

namespace skirmish::platform {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    // Fingers hit this graphic (and reach the nearest pointer receiver at or above it).
    bool receivesPointer = true;

    void ReadFields(FieldReader& fields) override;
};

}  // namespace skirmish::platform

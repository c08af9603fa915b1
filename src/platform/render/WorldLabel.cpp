/*
 * Queues a label's icon and text on the runtime's overlay in each LateUpdate. ScreenPoint alone
 * decides whether and where the label shows; it works from the current transforms and stores
 * nothing.
 */
#include "platform/render/WorldLabel.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

#include <glm/geometric.hpp>

namespace skirmish::platform {

void WorldLabel::ReadFields(FieldReader& fields) {
    fields.Read("text", text);
    fields.Read("color", color);
    fields.Read("textSize", textSize);
    fields.Read("showIcon", showIcon);
    fields.ReadEnum("iconShape", iconShape,
                    {{"Square", IconShape::Square},
                     {"Circle", IconShape::Circle},
                     {"Diamond", IconShape::Diamond},
                     {"Triangle", IconShape::Triangle}});
    fields.Read("iconImage", iconImage);
    fields.Read("iconSize", iconSize);
    fields.Read("offset", offset);
    fields.Read("maxDistance", maxDistance);
}

std::optional<glm::vec2> WorldLabel::ScreenPoint() const {
    const Camera* camera = Camera::Main(GetRuntime());
    if (!camera) return std::nullopt;
    const glm::vec3 world = GetTransform().Position() + offset;
    // Measured from the camera to the offset point, not to the object itself; a label at exactly
    // maxDistance still shows.
    if (glm::distance(world, camera->GetTransform().Position()) > maxDistance) return std::nullopt;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    // For a point that is not in front of the camera the projected x and y mean nothing, so they
    // must not reach the overlay.
    if (screen.z <= 0.0f) return std::nullopt;
    return glm::vec2(screen);
}

void WorldLabel::LateUpdate() {
    const auto point = ScreenPoint();
    if (!point) return;
    Overlay& overlay = Overlay::Of(GetRuntime());
    glm::vec2 textAt = *point;
    if (showIcon) {
        OverlayIcon icon;
        icon.position = *point;
        icon.size = iconSize;
        icon.color = color;
        icon.image = iconImage;
        icon.shape = iconShape;
        overlay.Icon(icon);
        // Screen y grows upwards here. With an icon 20 high and a text size of 18 the text moves
        // up by 10 + 10.8 = 20.8.
        textAt.y += iconSize.y * 0.5f + textSize * 0.6f;  // the text sits above the icon
    }
    if (!text.empty()) overlay.Label(textAt, text, color, textSize);
}

}  // namespace skirmish::platform

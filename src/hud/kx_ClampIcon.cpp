/*
 * Draws one diamond icon per frame over a world point, held inside the screen edges. LateUpdate
 * projects the object's position plus Offset through the manager's camera, or the main one if
 * there is none, and Clamped turns that into the place to draw.
 */
#include "hud/kx_ClampIcon.h"

#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/input/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"

#include <algorithm>

namespace skirmish {

void kx_ClampIcon::ReadFields(platform::FieldReader& fields) {
    fields.Read("Icon", Icon);
    fields.Read("Offset", Offset);
    fields.Read("size", size);
    fields.Read("m_Color", m_Color);
}

std::optional<glm::vec2> kx_ClampIcon::Clamped(const glm::vec3& screen, glm::vec2 screenSize) {
    if (screen.z <= 0.0f) return std::nullopt;
    // On a screen 1280 wide, x = 1300 becomes 1268. The inner max keeps the upper bound from
    // falling below kEdge on a tiny screen, since std::clamp needs ordered bounds.
    return glm::vec2(std::clamp(screen.x, kEdge, std::max(kEdge, screenSize.x - kEdge)),
                     std::clamp(screen.y, kEdge, std::max(kEdge, screenSize.y - kEdge)));
}

void kx_ClampIcon::LateUpdate() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::Camera* camera = manager ? manager->CameraRendered() : nullptr;
    if (!camera) camera = platform::Camera::Main(GetRuntime());
    if (!camera) return;
    const glm::vec3 world = GetTransform().Position() + Offset;
    const auto at = Clamped(camera->WorldToScreenPoint(world), platform::Screen::Of(GetRuntime()).Size());
    if (!at) return;
    platform::OverlayIcon icon;
    icon.position = *at;
    icon.size = glm::vec2(size);
    icon.color = m_Color;
    icon.image = Icon;
    icon.shape = platform::IconShape::Diamond;
    platform::Overlay::Of(GetRuntime()).Icon(icon);
}

}  // namespace skirmish

#include "player/kx_WorldIcon.h"

#include "platform/core/SceneObject.h"
#include "platform/render/WorldLabel.h"

namespace skirmish {

void kx_WorldIcon::Show(const std::string& image, float seconds, float size) {
    m_image = image;
    m_size = size;
    m_showing = true;
    // Drawn by the object's world label when it has one; an empty image keeps its shape.
    platform::WorldLabel* label = Object().GetComponent<platform::WorldLabel>();
    if (label) {
        label->showIcon = true;
        label->iconImage = image;
        label->iconSize = glm::vec2(size);
    }
    m_hide.Cancel();
    m_hide = After(seconds, [this] {
        m_showing = false;
        if (auto* shown = Object().GetComponent<platform::WorldLabel>()) shown->showIcon = false;
        Object().SetActive(false);
    });
}

}  // namespace skirmish

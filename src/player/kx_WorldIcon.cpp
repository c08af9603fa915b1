#include "player/kx_WorldIcon.h"

#include "hud/kx_ClampIcon.h"
#include "platform/core/SceneObject.h"

namespace skirmish {

void kx_WorldIcon::Show(const std::string& image, float seconds, float size) {
    m_image = image;
    m_size = size;
    m_showing = true;
    // Drawn, kept inside the screen, by the object's clamped icon while the object is active;
    // an empty image keeps its shape.
    if (kx_ClampIcon* icon = Object().GetComponent<kx_ClampIcon>()) icon->SetIcon(image, size);
    m_hide.Cancel();
    m_hide = After(seconds, [this] {
        m_showing = false;
        Object().SetActive(false);
    });
}

}  // namespace skirmish

#include "player/kx_WorldIcon.h"

#include "platform/core/SceneObject.h"

namespace skirmish {

void kx_WorldIcon::Show(const std::string& image, float seconds, float size) {
    m_image = image;
    m_size = size;
    m_showing = true;
    m_hide.Cancel();
    m_hide = After(seconds, [this] {
        m_showing = false;
        Object().SetActive(false);
    });
}

}  // namespace skirmish

#include "player/kx_WorldIcon.h"

#include "hud/kx_ClampIcon.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "weapons/kx_ObjectPooling.h"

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

void kx_WorldIcon::ShowDeathMarker(const platform::Transform& at, const std::string& image, float seconds) {
    kx_ObjectPooling* pool = kx_ObjectPooling::Instance();
    if (!pool) return platform::LogError("No object pool in the scene for the death marker");
    platform::SceneObject* marker = pool->Instantiate("deathicon", at.Position(), at.Rotation());
    if (!marker) return;
    kx_WorldIcon* icon = marker->GetComponent<kx_WorldIcon>();
    if (!icon) icon = &marker->AddComponent<kx_WorldIcon>();
    icon->Show(image, seconds, 20.0f);
}

}  // namespace skirmish

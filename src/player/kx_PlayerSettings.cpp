#include "player/kx_PlayerSettings.h"

#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkView.h"

namespace skirmish {

bool kx_PlayerSettings::isLocal() const {
    const auto* view = Object().GetComponentInParent<platform::NetworkView>();
    return !view || view->IsMine();
}

void kx_PlayerSettings::ReadFields(platform::FieldReader& fields) {
    fields.Read("LocalObjects", LocalObjects);
    fields.Read("RemoteObjects", RemoteObjects);
}

void kx_PlayerSettings::Start() {
    // The owner looks out of the body's head: its own body would fill the view.
    const bool local = isLocal();
    for (auto& object : local ? RemoteObjects : LocalObjects) {
        if (platform::SceneObject* hidden = object.Get()) hidden->SetActive(false);
    }
    Object().SetTag(local ? LocalTag : RemoteTag);
    // Shots pass a remote copy's capsule and meet the hit zones of its body.
    if (!local) Object().SetLayer(platform::layers::IgnoreRaycast);
}

}  // namespace skirmish

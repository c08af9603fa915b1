#include "player/kx_PlayerSettings.h"

#include "match/MatchRoom.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

namespace skirmish {

bool kx_PlayerSettings::isLocal() const {
    const auto* view = Object().GetComponentInParent<platform::NetworkView>();
    return !view || view->IsMine();
}

Team kx_PlayerSettings::m_Team() const {
    const auto* view = Object().GetComponentInParent<platform::NetworkView>();
    const platform::NetPlayer* owner = view ? view->Owner() : nullptr;
    if (!owner) owner = MatchRoom::Client().LocalPlayer();
    return owner ? MatchRoom::PlayerTeam(*owner) : Team::None;
}

platform::Transform& kx_PlayerSettings::FlagPoint() const {
    if (platform::SceneObject* point = FlagPosition.Get()) return point->GetTransform();
    return GetTransform().Root();
}

void kx_PlayerSettings::ReadFields(platform::FieldReader& fields) {
    fields.Read("LocalObjects", LocalObjects);
    fields.Read("RemoteObjects", RemoteObjects);
    fields.Read("FlagPosition", FlagPosition);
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

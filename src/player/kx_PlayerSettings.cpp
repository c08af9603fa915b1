#include "player/kx_PlayerSettings.h"

#include "match/kx_EventHandler.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkView.h"

namespace skirmish {

bool kx_PlayerSettings::isLocal() const {
    const auto* view = Object().GetComponentInParent<platform::NetworkView>();
    return !view || view->IsMine();
}

platform::Transform& kx_PlayerSettings::FlagPoint() const {
    if (platform::SceneObject* point = FlagPosition.Get()) return point->GetTransform();
    return GetTransform().Root();
}

void kx_PlayerSettings::ReadFields(platform::FieldReader& fields) {
    fields.Read("LocalOnlyScripts", LocalOnlyScripts);
    fields.Read("RemoteOnlyScripts", RemoteOnlyScripts);
    fields.Read("LocalObjects", LocalObjects);
    fields.Read("RemoteObjects", RemoteObjects);
    fields.Read("PlayerCamera", PlayerCamera);
    fields.Read("FlagPosition", FlagPosition);
}

void kx_PlayerSettings::DisableScripts(const std::vector<std::string>& typeNames) {
    for (platform::Component* component : Object().GetComponents<platform::Component>()) {
        const std::string& type = component->TypeName();
        for (const std::string& name : typeNames) {
            if (type == name || type.ends_with("::" + name)) component->SetEnabled(false);
        }
    }
}

void kx_PlayerSettings::Start() {
    // The owner looks out of the body's head: its own body would fill the view.
    const bool local = isLocal();
    for (auto& object : local ? RemoteObjects : LocalObjects) {
        if (platform::SceneObject* hidden = object.Get()) hidden->SetActive(false);
    }
    DisableScripts(local ? RemoteOnlyScripts : LocalOnlyScripts);
    Object().SetTag(local ? LocalTag : RemoteTag);
    if (local) {
        m_Team = TeamFromName(myTeam().value_or("")).value_or(Team::All);
        return;
    }
    const platform::NetworkView* view = photonView();
    m_Team = GetTeamEnum(view ? view->Owner() : nullptr);
    if (view && view->Owner()) Object().SetName(view->Owner()->NickName);
    // Shots pass a remote copy's capsule and meet the hit zones of its body.
    Object().SetLayer(platform::layers::IgnoreRaycast);
    if (isRoomReady()) {
        m_announced = true;
        kx_EventHandler::OnRemoteActorChange(&GetTransform(), true, true);
    }
}

void kx_PlayerSettings::OnDestroy() {
    if (m_announced) kx_EventHandler::OnRemoteActorChange(&GetTransform(), false, true);
}

}  // namespace skirmish

/*
 * Sets a character up once for the side it is seen from. Start hides the objects and disables the
 * scripts meant for the other side, then sets tag, name and team. The owner's client may go on to
 * a timed sequence that tints the arms through TintHands. Other clients report the copy to the
 * event handler once the room is ready, and m_announced lets OnDestroy report the departure only
 * of a copy that was reported.
 */
#include "player/kx_PlayerSettings.h"

#include "match/kx_EventHandler.h"
#include "platform/core/Fields.h"
#include "platform/core/Layers.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkView.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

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
    fields.Read("useEffect", m_hands.useEffect);
    fields.Read("HandsInitColor", m_hands.HandsInitColor);
    fields.Read("mBettewColor", m_hands.mBettewColor);
}

void kx_PlayerSettings::DisableScripts(const std::vector<std::string>& typeNames) {
    for (platform::Component* component : Object().GetComponents<platform::Component>()) {
        const std::string& type = component->TypeName();
        for (const std::string& name : typeNames) {
            // A listed name may leave out the namespace: "Foo" matches "skirmish::Foo" but not
            // "skirmish::MyFoo", because the "::" is part of the compared ending. Matches are
            // disabled, not removed, and only on this object, not on its children.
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
        // Outside a connection the object keeps the name it already has.
        if (isConnected()) Object().SetName(LocalName());
        m_Team = TeamFromName(myTeam().value_or("")).value_or(Team::All);
        if (m_hands.useEffect) StartSequence(SpawnBlink());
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

// Each part's colour is saved at its first blink and both states are computed from that saved
// value, so tints never pile up. With the defaults a channel of 0.4 goes to 0.8 and then back to
// 0.4 times 1.
void kx_PlayerSettings::TintHands(bool blink) {
    for (platform::MeshRenderer* part : Object().GetComponentsInChildren<platform::MeshRenderer>(true)) {
        const std::string& name = part->Object().Name();
        if (!name.starts_with("Hand.") && !name.starts_with("Sleeve.")) continue;
        auto known = std::find_if(m_handParts.begin(), m_handParts.end(),
                                  [&](const HandPart& p) { return p.renderer == part; });
        if (known == m_handParts.end()) {
            if (!blink) continue;  // a weapon taken out since the last blink is untouched
            known = m_handParts.insert(m_handParts.end(), HandPart{part, part->color});
        }
        // The colour tints the part's own look (its team's colour for a sleeve).
        part->color = known->color * (blink ? m_hands.mBettewColor : m_hands.HandsInitColor);
    }
    // Forgetting the parts after each return makes the next blink read their colours afresh and
    // pick up arms that have appeared since.
    if (!blink) m_handParts.clear();
}

// Each round waits twice, so 8 rounds of 2 times 0.25 seconds last 4 seconds. The first tint comes
// after 0.25 seconds, and the last step puts the colours back.
platform::Sequence kx_PlayerSettings::SpawnBlink() {
    for (int i = 0; i < kSpawnBlinks; ++i) {
        co_await platform::WaitSeconds{kSpawnBlinkHalfPeriod};
        TintHands(true);
        co_await platform::WaitSeconds{kSpawnBlinkHalfPeriod};
        TintHands(false);
    }
}

void kx_PlayerSettings::OnDestroy() {
    if (m_announced) kx_EventHandler::OnRemoteActorChange(&GetTransform(), false, true);
}

}  // namespace skirmish

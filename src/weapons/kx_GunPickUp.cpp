/*
 * Offers a weapon to the local player and turns the answer into a single request. PickUpTrigger
 * passes sphere events to TriggerEnter, which notes the player, makes this pick-up the manager's
 * LastTrigger, and then shows the prompt or switches on the camera ray, whose result arrives
 * through FocusThis. OnUpdate watches the key and ends in SendRequest, where SentPickup holds back
 * repeats until Leave clears it. Leave undoes the entry, whether the player walks out, vanishes or
 * the pick-up is destroyed.
 */
#include "weapons/kx_GunPickUp.h"

#include "hud/kx_UIReferences.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "player/kx_PlayerSettings.h"
#include "weapons/kx_CameraRay.h"
#include "weapons/kx_GunManager.h"
#include "weapons/kx_PickGunManager.h"

namespace skirmish {
namespace {

// Counted, not drawn: two pick-ups of one client never share a tag.
const platform::RuntimeLocal<int> g_nextUniqueLocal;

// Without a game manager the match counts as running.
bool MatchWaiting() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    return manager && manager->GameMatchState == MatchState::Waiting;
}

bool Chatting() {
    const kx_GameData* data = kx_GameData::Instance();
    return data && data->isChating;
}

}  // namespace

void kx_GunPickUp::ReadFields(platform::FieldReader& fields) {
    fields.Read("GunID", GunID);
    fields.ReadEnum("m_DetectMode", m_DetectMode,
                    {{"Raycast", DetectMode::Raycast}, {"Trigger", DetectMode::Trigger}});
    fields.Read("PickupOnCollide", PickupOnCollide);
    fields.Read("AutoDestroy", AutoDestroy);
    fields.Read("DestroyIn", DestroyIn);
    fields.Read("Clips", Info.Clips);
    fields.Read("Bullets", Info.Bullets);
}

void kx_GunPickUp::Awake() {
    kx_Tickable::Awake();
    PUM = kx_PickGunManager::Find();
    // Without a catalogue entry CacheGun stays empty, and KnifeAlreadyCarried then answers false.
    if (const kx_GunInfo* entry = kx_GameData::FindWeapon(GunID)) {
        CacheGun = *entry;
    } else {
        platform::LogWarning("Pick-up \"{}\" names the weapon {}, which the catalogue lacks", Object().Name(),
                             GunID);
    }
    SpheCollider = Object().GetComponentInChildren<platform::SphereCollider>(true);
    // Its own body always sits in its sphere; testing that pair every step is wasted work.
    if (platform::SphereCollider* sphere = SpheCollider.Get()) {
        for (platform::Collider* own : Object().GetComponentsInChildren<platform::Collider>(true)) {
            if (own != sphere) platform::PhysicsWorld::Current().IgnoreCollision(*own, *sphere);
        }
    }
    uniqueLocal = g_nextUniqueLocal.Get()++;
}

void kx_GunPickUp::Start() {
    if (AutoDestroy) {
        // Started at 40 seconds with DestroyIn at 15, this holds 55; the timer below does the
        // actual removal.
        DestroyAt = static_cast<float>(GetRuntime().Time()) + DestroyIn;
        After(DestroyIn, [this] { GetScene().Destroy(Object()); });
    }
    // Whatever value was read, the pick-up is closed for kPickUpGrace seconds and open afterwards.
    // TriggerEnter ignores the player during that time.
    PickupOnCollide = false;
    After(kPickUpGrace, [this] { PickupOnCollide = true; });
}

// The tag and the network view are both looked for on the object that holds the collider itself,
// not on its parents.
bool kx_GunPickUp::IsLocalPlayer(const platform::Collider& other) const {
    const platform::SceneObject& body = other.Object();
    if (!body.CompareTag(kx_PlayerSettings::LocalTag)) return false;
    const platform::NetworkView* view = body.GetComponent<platform::NetworkView>();
    return view && view->IsMine();
}

// Applies to knives alone. Another weapon already carried may still be taken, because
// kx_GunManager::PickUpGun turns it into ammunition.
bool kx_GunPickUp::KnifeAlreadyCarried() const {
    if (!CacheGun || CacheGun->Type != GunType::Knife) return false;
    const platform::NetworkView* view = localPlayerIn.Get();
    const kx_GunManager* manager =
        view ? view->Object().GetComponentInChildren<kx_GunManager>(true) : nullptr;
    return manager && manager->Carries(GunID);
}

void kx_GunPickUp::TriggerEnter(platform::Collider& other) {
    if (MatchWaiting() || !PickupOnCollide || !IsLocalPlayer(other)) return;
    Into = true;
    if (kx_PickGunManager* manager = PUM.Get()) manager->LastTrigger = *this;
    // Must be set before KnifeAlreadyCarried, which finds the player's weapons through it, and
    // before the prompt, which passes Equiped on.
    localPlayerIn = other.Object().GetComponent<platform::NetworkView>();
    Equiped = KnifeAlreadyCarried();
    if (m_DetectMode == DetectMode::Trigger) return ShowPrompt(true);
    if (kx_CameraRay* ray = other.Object().GetComponentInChildren<kx_CameraRay>())
        ray->SetActiver(true, uniqueLocal);
}

void kx_GunPickUp::TriggerExit(platform::Collider& other) {
    // Into is set only for the local player's own avatar, so an exit without an accepted entry,
    // such as one during the grace time, does nothing.
    if (!Into || !other.Object().CompareTag(kx_PlayerSettings::LocalTag)) return;
    Leave();
}

void kx_GunPickUp::Leave() {
    Into = false;
    // A request that was turned down may be made again on the way back.
    SentPickup = false;
    ShowPrompt(false);
    if (m_DetectMode == DetectMode::Raycast) {
        // The ray is reached through localPlayerIn, so that handle is cleared last. If the avatar
        // is already gone there is no ray left to switch off.
        const platform::NetworkView* view = localPlayerIn.Get();
        if (kx_CameraRay* ray = view ? view->Object().GetComponentInChildren<kx_CameraRay>(true) : nullptr)
            ray->SetActiver(false, uniqueLocal);
    }
    localPlayerIn = {};
}

void kx_GunPickUp::ShowPrompt(bool show) {
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->SetPickUp(show, GunID, this, Equiped);
}

// Called by the camera ray. Focus alone is not enough for the key: OnUpdate also wants the player
// inside the sphere.
void kx_GunPickUp::FocusThis(bool focus) {
    isFocus = focus;
    ShowPrompt(focus);
}

void kx_GunPickUp::OnUpdate() {
    // A player who dies inside never walks out: the prompt goes with the avatar.
    if (Into && !localPlayerIn) Leave();
    // Ray mode needs both standing inside and looking; trigger mode only standing inside.
    const bool offered = m_DetectMode == DetectMode::Raycast ? Into && isFocus : Into;
    if (!offered || Equiped || Chatting()) return;
    if (!platform::Input::Of(GetRuntime()).GetKeyDown(SDLK_e)) return;
    const kx_PickGunManager* manager = PUM.Get();
    // Where spheres overlap, only the one entered last answers, so one key press does not request
    // two weapons.
    if (!manager || manager->LastTrigger.Get() != this || SentPickup) return;
    SendRequest();
}

// Leaves out the focus, chat and LastTrigger tests of OnUpdate; SendRequest still stops a repeat.
void kx_GunPickUp::Pickup() {
    SendRequest();
}

void kx_GunPickUp::SendRequest() {
    kx_PickGunManager* manager = PUM.Get();
    // Checked before SentPickup is set, so a missing manager does not use up the one request.
    if (!manager) return platform::LogError("Need a 'Pick Up Manager' in scene!");
    // Set until the answer removes this pick-up: one request per pick-up, however often the
    // key or the button is pressed before the relay echoes it.
    if (SentPickup) return;
    SentPickup = true;
    manager->SendPickUp(Object().Name(), GunID, Info);
    ShowPrompt(false);
}

void kx_GunPickUp::OnDestroy() {
    // Otherwise the prompt and the camera ray would stay on for a pick-up that no longer exists.
    if (Into) Leave();
    kx_Tickable::OnDestroy();
}

// Looked up afresh for each event; with no pick-up above it, the trigger's events are dropped.
kx_GunPickUp* PickUpTrigger::Owner() const {
    return Object().GetComponentInParent<kx_GunPickUp>();
}

void PickUpTrigger::OnTriggerEnter(platform::Collider& other) {
    if (kx_GunPickUp* pickup = Owner()) pickup->TriggerEnter(other);
}

void PickUpTrigger::OnTriggerExit(platform::Collider& other) {
    if (kx_GunPickUp* pickup = Owner()) pickup->TriggerExit(other);
}

}  // namespace skirmish

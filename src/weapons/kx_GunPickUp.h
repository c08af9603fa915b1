#pragma once
// A weapon lying in the world. The local player standing in its trigger sphere (and, in ray
// mode, looking at it) is offered the weapon; taking it is a request to the scene's pick-up
// manager, which decides who gets it. A pick-up knows nothing of other clients.
#include "match/kx_GunInfo.h"
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"
#include "platform/physics/PhysicsTypes.h"

#include <optional>

namespace skirmish::platform {
class NetworkView;
class SphereCollider;
}  // namespace skirmish::platform

namespace skirmish {

class kx_PickGunManager;

enum class DetectMode { Raycast = 0, Trigger = 1 };

class kx_GunPickUp : public kx_Tickable {
public:
    // The ammunition a pick-up carries.
    struct m_Info {
        int Clips = 0;
        int Bullets = 0;
    };

    int GunID = 0;
    DetectMode m_DetectMode = DetectMode::Trigger;
    bool PickupOnCollide = true;
    bool SentPickup = false;
    bool AutoDestroy = true;
    float DestroyIn = 15.0f;
    // Engine time of the automatic removal, once started.
    float DestroyAt = 0.0f;
    m_Info Info;

    bool Into = false;
    bool isFocus = false;
    bool Equiped = false;
    platform::Handle<platform::NetworkView> localPlayerIn;
    // Tells this pick-up apart for the camera ray; an int, so hundreds of pick-ups never share one.
    int uniqueLocal = 0;
    std::optional<kx_GunInfo> CacheGun;
    platform::Handle<kx_PickGunManager> PUM;
    platform::Handle<platform::SphereCollider> SpheCollider;

    // The touch pick-up button: the request without the key's checks.
    void Pickup();
    // From the camera ray: the local player looks at this pick-up, or no longer does.
    void FocusThis(bool focus);
    // The trigger sphere, through its forwarder.
    void TriggerEnter(platform::Collider& other);
    void TriggerExit(platform::Collider& other);
    // A freshly dropped weapon cannot be taken at once.
    bool AcceptsPickUp() const { return PickupOnCollide; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

    // Seconds after creation during which a pick-up cannot be taken.
    static constexpr float kPickUpGrace = 2.0f;

private:
    bool IsLocalPlayer(const platform::Collider& other) const;
    bool KnifeAlreadyCarried() const;
    void ShowPrompt(bool show);
    void Leave();
    void SendRequest();
};

// Sits on the pick-up's trigger sphere (a child, so the rigid body keeps its own solid shape)
// and hands the trigger's events to the pick-up above it.
class PickUpTrigger : public platform::Component, public platform::PhysicsListener {
public:
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    kx_GunPickUp* Owner() const;
};

}  // namespace skirmish

#pragma once
// Aim assist for touch play: resting the crosshair on an enemy fills a bar, and once it is full
// the held weapon fires by itself for as long as the enemy stays under the crosshair. Only in
// scenes whose game data turns automatic fire on.
#include "match/kx_GunInfo.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"

#include <optional>

namespace skirmish::platform {
class Camera;
class Image;
struct RaycastHit;
}  // namespace skirmish::platform

namespace skirmish {

class kx_GameManager;

class kx_AutoWeaponFire : public kx_TovoHelper {
public:
    float WaitToFireTime = 1.0f;
    float ViewRange = 50.0f;
    float SniperRangeMultiplier = 3.0f;
    platform::Handle<platform::SceneObject> BarUI;
    platform::Handle<platform::Image> BarImage;
    platform::Handle<platform::Camera> PlayerCamera;
    bool HitSome = false;
    float waitTime = 0.0f;
    std::optional<kx_GunInfo> ActualGun;
    float LastOverTime = 0.0f;
    platform::Handle<kx_GameManager> GameManager;

    // Seconds off target after the last firing frame before the bar starts over.
    static constexpr float kLookAwayGrace = 0.22f;
    static constexpr float kKnifeRange = 3.0f;

    // The scene's aim assist while it is on, or none.
    static kx_AutoWeaponFire* Active();

    // Asked by the held gun every frame: true fires.
    bool Fire();
    void ResetParamt();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    std::optional<float> Range() const;
    bool IsEnemy(const platform::RaycastHit& hit);
    void TakeCamera();
    void Clear();
    void ShowBar(bool visible, float fill);
    float Now() const;

    platform::Subscription<> m_spawn;
    platform::Subscription<> m_death;
    platform::Subscription<int> m_changeWeapon;
};

}  // namespace skirmish

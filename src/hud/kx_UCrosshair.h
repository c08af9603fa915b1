#pragma once
// The dynamic crosshair: it kicks open on each shot, closes while aiming or crouched and fades
// out while aiming down the sights; the hit marker flashes when this client's shot lands.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiRect.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace skirmish {

// One crosshair style; its object holds the style's graphics.
class kx_UCrosshairInfo : public platform::Component {
public:
    bool isStatic = false;
    float NormalScaleAmount = 50.0f;
    float OnFireScaleAmount = 70.0f;
    float OnAimScaleAmount = 30.0f;

    void ReadFields(platform::FieldReader& fields) override;
};

class kx_UCrosshair : public platform::Component {
public:
    float ScaleLerp = 5.0f;
    float OnFireScaleRate = 0.1f;
    float OnCrouchReduce = 8.0f;
    float Duration = 1.0f;
    float IncreaseAmount = 25.0f;
    glm::vec4 HitMarkerColor{1.0f};
    std::vector<platform::Handle<kx_UCrosshairInfo>> Crosshairs;
    platform::Handle<platform::UiRect> RootContent;
    platform::Handle<platform::UiRect> HitMarkerRoot;
    bool Block = false;
    bool isAim = false;
    bool isCrouch = false;
    int currentCross = 0;

    static kx_UCrosshair* Instance();

    void Show(bool show);
    // Picks a style; an id outside the list is refused with a log line.
    void Change(int id);
    void OnFire();
    void OnAim(bool aim);
    void OnCrouch(bool crouch);
    void OnHit();

    // The size the crosshair moves toward now.
    glm::vec2 TargetSize() const;
    float HitMarkerAlpha() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    const kx_UCrosshairInfo* CurrentStyle() const;
    bool IsStatic() const;
    void StepHitMarker(float dt);

    glm::vec2 m_initialSize{50.0f};
    glm::vec2 m_initialPosition{0.0f};
    glm::vec2 m_hitMarkerSize{20.0f};
    double m_lastKick = -1000.0;
    float m_hit = 1.0f;  // progress of the hit-marker animation, 1 when idle
    platform::Subscription<> m_death;
};

}  // namespace skirmish

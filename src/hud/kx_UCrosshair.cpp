/*
 * Animates the crosshair and the hit marker. Aim, crouch and fire calls set flags or kick the
 * size, and Update eases the root back towards the size that those flags and the current style ask
 * for. Static styles opt out of this and get their size once, in Change. The hit marker runs
 * separately: OnHit restarts it and StepHitMarker grows and fades it. Awake must run first, since
 * it records the resting sizes the rest works from.
 */
#include "hud/kx_UCrosshair.h"

#include "match/kx_EventHandler.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneInstance.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"

#include <glm/common.hpp>

#include <algorithm>

namespace skirmish {
namespace {
const platform::SceneInstance<kx_UCrosshair> g_crosshair;

// Null when the handle is empty or its object has no opacity group; callers then skip the fade.
platform::OpacityGroup* GroupOf(const platform::Handle<platform::UiRect>& rect) {
    return rect ? rect->Object().GetComponent<platform::OpacityGroup>() : nullptr;
}
}  // namespace

void kx_UCrosshairInfo::ReadFields(platform::FieldReader& fields) {
    fields.Read("isStatic", isStatic);
    fields.Read("NormalScaleAmount", NormalScaleAmount);
    fields.Read("OnFireScaleAmount", OnFireScaleAmount);
    fields.Read("OnAimScaleAmount", OnAimScaleAmount);
}

kx_UCrosshair* kx_UCrosshair::Instance() {
    return g_crosshair.Get();
}

void kx_UCrosshair::ReadFields(platform::FieldReader& fields) {
    fields.Read("ScaleLerp", ScaleLerp);
    fields.Read("OnFireScaleRate", OnFireScaleRate);
    fields.Read("OnCrouchReduce", OnCrouchReduce);
    fields.Read("Duration", Duration);
    fields.Read("IncreaseAmount", IncreaseAmount);
    fields.Read("HitMarkerColor", HitMarkerColor);
    fields.Read("Crosshairs", Crosshairs);
    fields.Read("RootContent", RootContent);
    fields.Read("HitMarkerRoot", HitMarkerRoot);
    fields.Read("currentCross", currentCross);
}

void kx_UCrosshair::Awake() {
    if (const platform::UiRect* root = RootContent.Get()) {
        // The laid-out size and position serve as the resting state, so they are read before
        // anything animates the root.
        m_initialSize = root->sizeDelta;
        m_initialPosition = root->anchoredPosition;
    }
    if (platform::UiRect* marker = HitMarkerRoot.Get()) {
        m_hitMarkerSize = marker->sizeDelta;
        for (platform::Graphic* graphic : marker->Object().GetComponentsInChildren<platform::Graphic>(true))
            graphic->color = HitMarkerColor;
        if (platform::OpacityGroup* alpha = GroupOf(HitMarkerRoot)) alpha->SetAlpha(0.0f);
    }
}

void kx_UCrosshair::OnEnable() {
    // Death clears the flags directly, past the static check in OnAim and OnCrouch, so that no aim
    // or crouch carries over to the next life.
    m_death = {kx_EventHandler::OnLocalPlayerDeath(), [this] {
                   isAim = false;
                   isCrouch = false;
               }};
}

void kx_UCrosshair::OnDisable() {
    m_death.Reset();
}

const kx_UCrosshairInfo* kx_UCrosshair::CurrentStyle() const {
    // currentCross is also read from the scene fields, so it can be out of range without Change
    // having run.
    if (currentCross < 0 || currentCross >= static_cast<int>(Crosshairs.size())) return nullptr;
    return Crosshairs[currentCross].Get();
}

bool kx_UCrosshair::IsStatic() const {
    const kx_UCrosshairInfo* style = CurrentStyle();
    return style && style->isStatic;
}

glm::vec2 kx_UCrosshair::TargetSize() const {
    const kx_UCrosshairInfo* style = CurrentStyle();
    glm::vec2 size = isAim && style ? glm::vec2(style->OnAimScaleAmount) : m_initialSize;
    // The crouch reduction also applies while aiming: an aim size of 20 with a reduction of 5
    // gives 15 by 15.
    if (isCrouch) size -= glm::vec2(OnCrouchReduce);
    return size;
}

void kx_UCrosshair::Update() {
    const float dt = GetRuntime().DeltaTime();
    // This runs before the early return, so hits still show with a static style or without a root.
    StepHitMarker(dt);
    platform::UiRect* root = RootContent.Get();
    if (!root || IsStatic()) return;
    // Each frame covers a share of the remaining distance: a ScaleLerp of 10 at 0.02 seconds
    // covers a fifth of it. The clamp stops a long frame from overshooting the target.
    root->sizeDelta = glm::mix(root->sizeDelta, TargetSize(), std::clamp(ScaleLerp * dt, 0.0f, 1.0f));
    if (platform::OpacityGroup* alpha = GroupOf(RootContent)) {
        // Aiming fades the crosshair out and releasing the aim brings it back.
        const float target = isAim ? 0.0f : 1.0f;
        alpha->SetAlpha(glm::mix(alpha->Alpha(), target, std::clamp(8.0f * dt, 0.0f, 1.0f)));
    }
}

void kx_UCrosshair::OnFire() {
    platform::UiRect* root = RootContent.Get();
    const kx_UCrosshairInfo* style = CurrentStyle();
    if (!root || !style || style->isStatic) return;
    const double now = GetRuntime().Time();
    // Shots closer together than OnFireScaleRate seconds do not kick again, which gives Update
    // time to shrink the crosshair during rapid fire.
    if (now - m_lastKick < OnFireScaleRate) return;
    m_lastKick = now;
    // The size jumps at once; the easing in Update brings it back.
    root->sizeDelta = glm::vec2(style->OnFireScaleAmount - (isCrouch ? OnCrouchReduce : 0.0f));
}

void kx_UCrosshair::OnAim(bool aim) {
    if (!IsStatic()) isAim = aim;
}

void kx_UCrosshair::OnCrouch(bool crouch) {
    if (!IsStatic()) isCrouch = crouch;
}

void kx_UCrosshair::Show(bool show) {
    // While Block is set, calls to show and to hide are both ignored and the present state stays.
    if (Block) return;
    if (platform::UiRect* root = RootContent.Get()) root->Object().SetActive(show);
}

void kx_UCrosshair::Change(int id) {
    if (id < 0 || id >= static_cast<int>(Crosshairs.size())) {
        if (id < 0)
            platform::LogWarning("Crosshair id {} is negative; the style stays as it is", id);
        else
            platform::LogError("the id is more bigger that cross hair list length!");
        return;
    }
    // Hiding every style first leaves at most the chosen one active, whatever was active before.
    for (const auto& style : Crosshairs)
        if (style) style->Object().SetActive(false);
    currentCross = id;
    kx_UCrosshairInfo* style = Crosshairs[id].Get();
    if (!style) return;
    style->Object().SetActive(true);
    // Update skips static styles, so size, position and rotation left by the previous style must
    // be reset here.
    if (platform::UiRect* root = RootContent.Get(); root && style->isStatic) {
        root->sizeDelta = glm::vec2(style->NormalScaleAmount);
        root->anchoredPosition = m_initialPosition;
        root->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f));
    }
}

void kx_UCrosshair::OnHit() {
    platform::UiRect* marker = HitMarkerRoot.Get();
    if (!marker) return;
    // Progress 0 restarts the animation, so a second hit during the fade begins again at full size
    // and opacity.
    m_hit = 0.0f;
    marker->sizeDelta = m_hitMarkerSize;
    if (platform::OpacityGroup* alpha = GroupOf(HitMarkerRoot)) alpha->SetAlpha(1.0f);
}

float kx_UCrosshair::HitMarkerAlpha() const {
    const platform::OpacityGroup* alpha = GroupOf(HitMarkerRoot);
    return alpha ? alpha->Alpha() : 0.0f;
}

void kx_UCrosshair::StepHitMarker(float dt) {
    platform::UiRect* marker = HitMarkerRoot.Get();
    if (!marker || m_hit >= 1.0f) return;
    // Mixing starts from the current value, so the steps compound. With a Duration of 0.5 and
    // frames of 0.125 seconds, m_hit is 0, 0.25, 0.5 and 0.75, and alpha goes 1, 0.75, 0.375,
    // 0.09375.
    marker->sizeDelta = glm::mix(marker->sizeDelta, glm::vec2(IncreaseAmount), m_hit);
    if (platform::OpacityGroup* alpha = GroupOf(HitMarkerRoot))
        alpha->SetAlpha(glm::mix(alpha->Alpha(), 0.0f, m_hit));
    // The lower bound avoids a division by zero when Duration is 0.
    m_hit += dt / std::max(Duration, 0.01f);
    if (m_hit >= 1.0f) {
        // The mix stops short of zero because m_hit is below 1 there, so the last step clears the
        // marker explicitly.
        if (platform::OpacityGroup* alpha = GroupOf(HitMarkerRoot)) alpha->SetAlpha(0.0f);
    }
}

}  // namespace skirmish

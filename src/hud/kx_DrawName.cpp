/*
 * Draws a character's name tag each frame: name and health bar when near, a plain icon when far,
 * and a talking icon for players. LateUpdate measures the distance, tests the line of sight and
 * reads the health, then Layout works out the boxes without drawing, and the overlay draws those
 * that are set. Layout relies on the distance and talking state that LateUpdate has just stored,
 * and on the width that SetName measured.
 */
#include "hud/kx_DrawName.h"

#include "bots/kx_AIShooterHealth.h"
#include "hud/kx_UIReferences.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_GameManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Overlay.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerVoice.h"

#include <glm/geometric.hpp>

namespace skirmish {
namespace {

// The manager's camera comes first, since a spectator camera registers itself there; the main
// camera is the fallback.
platform::Camera* RenderingCamera(platform::Runtime& runtime) {
    if (const kx_GameManager* manager = kx_GameManager::Instance()) {
        if (platform::Camera* camera = manager->CameraRendered()) return camera;
    }
    return platform::Camera::Main(runtime);
}

}  // namespace

void kx_DrawName::ReadFields(platform::FieldReader& fields) {
    fields.Read("isBot", isBot);
    fields.Read("LargeIconSize", LargeIconSize);
    fields.Read("HealthBarHeight", HealthBarHeight);
    fields.Read("HealthBackColor", HealthBackColor);
    fields.Read("HealthBarColor", HealthBarColor);
    fields.Read("NameTextSize", NameTextSize);
    fields.Read("m_HideDistance", m_HideDistance);
    fields.Read("m_HideTexture", m_HideTexture);
    fields.Read("TalkingIcon", TalkingIcon);
    fields.Read("m_Target", m_Target);
    fields.Read("RequireSight", RequireSight);
}

void kx_DrawName::Awake() {
    if (const kx_GameData* data = kx_GameData::Instance()) ShowHealthBar = data->ShowTeamMateHealthBar;
    // The setting is kept apart because ShowFor overwrites ShowHealthBar, and a later call for a
    // team mate needs the original choice.
    m_teamMateHealthBar = ShowHealthBar;
    // Listened to for the tag's whole life: a tag shown only after the round ended must not
    // start drawing again.
    m_roundEnd = {kx_EventHandler::OnRoundEnd(), [this] { OnGameFinish(); }};
}

void kx_DrawName::ShowFor(bool teamMate, bool spectating) {
    // Opponents need a clear line of sight while the viewer is playing. Team mates, and everyone
    // for a spectator, are shown through walls.
    RequireSight = !teamMate && !spectating;
    ShowHealthBar = teamMate && m_teamMateHealthBar;
    if (!Enabled()) SetEnabled(true);
}

void kx_DrawName::Hide() {
    if (Enabled()) SetEnabled(false);
}

void kx_DrawName::SetName(const std::string& name) {
    m_PlayerName = name;
    // The width is measured at NameTextSize, so a later change of that size needs SetName again. A
    // name 60 wide gives RightPand 32, and the talking icon then starts 32 pixels right of the
    // anchor.
    NameSize = platform::Overlay::Of(GetRuntime()).MeasureText(name, NameTextSize).x;
    RightPand = NameSize * 0.5f + 2.0f;
}

NameTagDraw kx_DrawName::Layout(const glm::vec3& screen, float health, float maxHealth) const {
    NameTagDraw draw;
    // A point behind the camera gives an empty layout, so nothing is drawn.
    if (screen.z <= 0.0f) return draw;
    const float x = screen.x;
    const float y = screen.y;
    const float off = ShowHealthBar ? 15.0f : 10.0f;
    if (m_dist < m_HideDistance) {
        // The name sits just above the anchor, the bar just below it: one pixel per health point.
        draw.label = glm::vec2(x, y + off - 5.5f);
        if (ShowHealthBar) {
            // The bar is centred on its full width. At x = 400 with 40 of 100 health, the back
            // runs from 350 to 450 and the fill from 350 to 390. Negative health gives an empty
            // fill.
            const float left = x - maxHealth * 0.5f;
            draw.healthBack = NameTagDraw::Box{{left, y - HealthBarHeight}, {left + maxHealth, y}};
            draw.healthFill =
                NameTagDraw::Box{{left, y - HealthBarHeight}, {left + std::max(health, 0.0f), y}};
        }
    } else {
        const float half = LargeIconSize * 0.5f;
        draw.farIcon = NameTagDraw::Box{{x - half, y - half}, {x + half, y + half}};
    }
    if (!isBot && isTalking)
        draw.talkingIcon =
            NameTagDraw::Box{{x + RightPand, y + off - 14.0f}, {x + RightPand + 14.0f, y + off}};
    return draw;
}

bool kx_DrawName::InSight(const glm::vec3& from, const glm::vec3& to) const {
    const glm::vec3 path = to - from;
    const float length = glm::length(path);
    // Points this close count as visible, and the division by the length below is avoided.
    if (length < 1e-3f) return true;
    const auto hit = platform::PhysicsWorld::Current().Raycast(from, path / length, length);
    // Hitting a collider of the tag's own character still counts as seen, so the comparison is
    // made on the root objects. Any other hit blocks the view.
    return !hit || &hit->Object().GetTransform().Root() == &GetTransform().Root();
}

// Writes just what it finds, so the caller's starting values stand for missing components. A bot
// keeps the caller's maximum of 100, and its last health is remembered in botHealth.
void kx_DrawName::ReadHealth(float& health, float& maxHealth) {
    if (isBot) {
        if (const kx_AIShooterHealth* bot = Object().GetComponentInParent<kx_AIShooterHealth>())
            botHealth = health = static_cast<float>(std::max(bot->Health, 0));
        return;
    }
    if (const kx_PlayerVoice* voice = Object().GetComponentInParent<kx_PlayerVoice>())
        isTalking = voice->IsSpeaking();
    if (const kx_PlayerDamageManager* body = Object().GetComponentInParent<kx_PlayerDamageManager>()) {
        health = body->health;
        maxHealth = body->maxHealth;
    }
}

bool kx_DrawName::ScoreboardOpen() {
    const kx_UIReferences* hud = kx_UIReferences::Instance();
    return hud && kx_UIReferences::Visible(hud->ScoreboardUI);
}

void kx_DrawName::LateUpdate() {
    // Without a HUD the scoreboard counts as closed and the tags are drawn.
    platform::Camera* camera = RenderingCamera(GetRuntime());
    // Tags are drawn over every panel: an open scoreboard hides them rather than wear them.
    if (!camera || isFinish || ScoreboardOpen()) return;
    const glm::vec3 cameraAt = camera->GetTransform().Position();
    m_dist = glm::distance(GetTransform().Position(), cameraAt);
    const glm::vec3 anchor = m_Target ? m_Target->GetTransform().Position() : GetTransform().Position();
    // Tested before the health is read, so a hidden tag does no further work.
    if (RequireSight && !InSight(cameraAt, anchor)) return;
    float health = botHealth;
    float maxHealth = 100.0f;
    ReadHealth(health, maxHealth);
    const NameTagDraw draw = Layout(camera->WorldToScreenPoint(anchor), health, maxHealth);
    platform::Overlay& overlay = platform::Overlay::Of(GetRuntime());
    if (draw.label) overlay.Label(*draw.label, m_PlayerName, glm::vec4(1.0f), NameTextSize);
    // The back is drawn before the fill, which covers its left part.
    if (draw.healthBack) overlay.Rect({draw.healthBack->min, draw.healthBack->max, HealthBackColor, {}});
    if (draw.healthFill) overlay.Rect({draw.healthFill->min, draw.healthFill->max, HealthBarColor, {}});
    const auto icon = [&](const NameTagDraw::Box& box, const std::string& image) {
        platform::OverlayIcon shape;
        shape.position = (box.min + box.max) * 0.5f;
        shape.size = box.max - box.min;
        shape.image = image;
        shape.shape = platform::IconShape::Circle;
        overlay.Icon(shape);
    };
    if (draw.farIcon) icon(*draw.farIcon, m_HideTexture);
    if (draw.talkingIcon) icon(*draw.talkingIcon, TalkingIcon);
}

}  // namespace skirmish

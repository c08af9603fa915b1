#pragma once
// A floating name tag over a player or a bot: the name, a health bar under it and a speaker
// icon while that player talks; beyond a distance one small icon instead. Drawn in screen space
// every frame through the rendering camera, nothing while there is none. A tag sits disabled
// on every body until whoever knows the owner's side (the player's sync, the bot) shows it.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace skirmish {

// What one tag puts on screen this frame, in screen points with the origin at the lower left.
struct NameTagDraw {
    struct Box {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
    };
    std::optional<glm::vec2> label;  // centre of the name
    std::optional<Box> healthBack;
    std::optional<Box> healthFill;
    std::optional<Box> farIcon;
    std::optional<Box> talkingIcon;
    bool Empty() const { return !label && !farIcon && !talkingIcon; }
};

class kx_DrawName : public platform::Component {
public:
    bool isBot = false;
    float LargeIconSize = 15.0f;
    float HealthBarHeight = 10.0f;
    glm::vec4 HealthBackColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec4 HealthBarColor{0.0f, 1.0f, 0.0f, 0.9f};
    float NameTextSize = 14.0f;
    float m_HideDistance = 60.0f;
    std::string m_HideTexture;
    std::string TalkingIcon;
    std::string m_PlayerName;
    platform::Handle<platform::SceneObject> m_Target;
    float m_dist = 0.0f;
    float RightPand = 2.0f;
    float NameSize = 0.0f;
    bool ShowHealthBar = true;
    bool isFinish = false;
    // An enemy's tag: drawn only while nothing stands between the camera and the body.
    bool RequireSight = false;
    // The owner talks on voice chat: read from a player's voice each frame, set by hand otherwise.
    bool isTalking = false;
    // A bot's health, written by its health component; players read their damage manager.
    float botHealth = 100.0f;

    void SetName(const std::string& name);
    void OnGameFinish() { isFinish = true; }
    // A team mate's tag shows the name and health wherever the body is; an enemy's only the
    // name, and only while nothing hides the body, unless the local user spectates.
    void ShowFor(bool teamMate, bool spectating);
    void Hide();

    // The tag at screen point `screen` (z: distance in front of the camera) on a screen `height`
    // pixels tall, with this health.
    NameTagDraw Layout(const glm::vec3& screen, float health, float maxHealth) const;

    void Awake() override;
    void LateUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    bool InSight(const glm::vec3& from, const glm::vec3& to) const;
    void ReadHealth(float& health, float& maxHealth);
    static bool ScoreboardOpen();

    bool m_teamMateHealthBar = true;

    platform::Subscription<> m_roundEnd;
};

}  // namespace skirmish

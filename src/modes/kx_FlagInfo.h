#pragma once
// One team's flag in capture the flag. Every client keeps its own copy (carrier, position,
// return timer) and runs the same rules in the late pass; the changes travel as four calls
// on the flag's view. The toucher announces a pick-up, the master client drops and returns,
// and only the carrier's own client announces its capture, so a capture is decided once and
// for the carrier's team. A newcomer is told each flag's current state by the master client.
#include "modes/kx_FlagBase.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/net/NetTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace skirmish::platform {
struct RpcInfo;
class Camera;
}  // namespace skirmish::platform

namespace skirmish {

class kx_PlayerSettings;

class kx_FlagInfo : public kx_FlagBase {
public:
    // The icon's place on screen, pixels from the top left.
    struct IconRect {
        float left = 0.0f;
        float top = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    static const platform::RuntimeLocal<platform::Handle<kx_FlagInfo>> RedFlag;
    static const platform::RuntimeLocal<platform::Handle<kx_FlagInfo>> BlueFlag;
    // Captures this client has applied, for the headless match's summary.
    static const platform::RuntimeLocal<int> Captures;

    skirmish::Team Team = skirmish::Team::Delta;
    float ReturnTime = 20.0f;
    // A character this close to the flag touches it.
    float TouchRadius = 1.5f;
    std::string FlagIcon;
    platform::Handle<platform::SceneObject> IconTarget;
    glm::vec2 IconSize{7.0f, 7.0f};
    glm::vec4 IconColor{1.0f};

    float m_ReturnTimer = 0.0f;
    glm::vec3 m_HomePosition{0.0f};
    platform::Handle<kx_PlayerSettings> m_CarryingPlayer;

    // The other side's flag: the flag a player of `team` goes for.
    static kx_FlagInfo* GetFlag(skirmish::Team team);
    bool IsHome() const;
    kx_PlayerSettings* Carrier() const { return m_CarryingPlayer.Get(); }

    bool CanBePickedUpBy(const kx_PlayerSettings& logic) const override;
    void OnPickup(kx_PlayerSettings& logic) override;

    void DropFlag();
    void ReturnFlag();
    void CaptureFlag();
    void OnDrop(const glm::vec3& position);
    void OnReturn();
    void OnCapture(platform::ActorNumber m_actor);
    // One point for `team` and 150 to 199 points for the local player.
    void IncreaseScore(skirmish::Team team);

    // Where the icon goes this frame; none without a rendering camera or behind it.
    std::optional<IconRect> Marker() const { return m_marker; }
    static std::optional<IconRect> IconPlace(const platform::Camera* camera, const glm::vec3& target,
                                             glm::vec2 iconSize, float screenHeight);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void RegisterRpcs(platform::NetworkView& view);
    void PickupCall(platform::ActorNumber m_actor, int m_view, const platform::RpcInfo& info);
    void CaptureCall(platform::ActorNumber m_actor, const platform::RpcInfo& info);
    void StateCall(int carrierView, const glm::vec3& position, float returnTimer);
    void SendStateTo(platform::ActorNumber newcomer);
    void CheckTouch(float dt);
    void CheckCapture();
    void UpdateMarker();
    // The character the local player plays now, alive; none while dead or spectating.
    kx_PlayerSettings* LocalCharacter() const;
    void Notice(std::string text, const std::string& team);

    std::optional<IconRect> m_marker;
    // A touch waits this long before it is announced again (an own flag waits for the master).
    float m_touchWait = 0.0f;
    platform::Subscription<const platform::NetPlayer&> m_playerEntered;
};

}  // namespace skirmish

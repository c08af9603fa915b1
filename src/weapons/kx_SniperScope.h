#pragma once
// The scope of a scoped weapon: while aimed the HUD's scope picture fades in, the weapon model
// hides and the distance to what is under the crosshair shows below it; when the aim ends the
// picture fades out and the weapon comes back from the aim position.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace skirmish {

namespace platform {
class Image;
class OpacityGroup;
class Text;
}  // namespace platform

class kx_Gun;

class kx_SniperScope : public platform::Component {
public:
    static constexpr float kRange = 1000.0f;

    std::string Scope;  // sprite of the scope picture
    std::vector<platform::Handle<platform::SceneObject>> OnScopeDisable;
    bool ShowDistance = true;
    float FadeSpeed = 12.0f;

    float m_alpha = 0.0f;
    glm::vec3 m_point{0.0f};
    float m_dist = 0.0f;
    bool returnedAim = true;

    // The distance as the HUD shows it: "07<size=10>m</size>".
    static std::string DistanceLabel(float distance);

    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void GetDistance();
    void ShowWeapon(bool visible);

    platform::Handle<kx_Gun> m_gun;
    platform::Handle<platform::Image> ScopeImage;
    platform::Handle<platform::OpacityGroup> Alpha;
    platform::Handle<platform::Text> DistanceText;
};

}  // namespace skirmish

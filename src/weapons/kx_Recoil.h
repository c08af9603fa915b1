#pragma once
// The recoil pivot above the first-person weapons: each shot kicks the view up by a few
// degrees and it settles back while the trigger rests. The kick is kept as an angle of its
// own and added to the rest pose; reading it back from the rotation would wrap near 360
// degrees and jump.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

#include <glm/gtc/quaternion.hpp>

namespace skirmish {

class kx_Gun;

class kx_Recoil : public platform::Component {
public:
    float MaxRecoil = 5.0f;
    float RecoilSpeed = 2.0f;
    // Kick the guns ask for, degrees up.
    float Recoil = 0.0f;

    // Pitch the pivot shows now, degrees up.
    float ShownRecoil() const { return m_shown; }
    platform::SceneObject* Pivot() const { return m_Transform.Get(); }
    // A shot: the kick grows by `amount`, never past MaxRecoil.
    void Kick(float amount, float speed);
    // One frame of `dt` seconds with the gun in hand firing or not.
    void Step(float dt, bool firing);

    void Start() override;
    void Update() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    kx_Gun* CurrentGun() const;

    platform::Handle<platform::SceneObject> m_Transform;
    glm::quat RecoilRot{1.0f, 0.0f, 0.0f, 0.0f};
    float m_shown = 0.0f;
};

}  // namespace skirmish

#pragma once
// Sends a pooled mark or effect back to its pool a while after each use (or removes a
// one-off object for good).
#include "platform/core/Component.h"

namespace skirmish {

class DecalDestroyer : public platform::Component {
public:
    bool Pooled = true;
    float lifeTime = 5.0f;

    void OnEnable() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

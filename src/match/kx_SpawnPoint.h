#pragma once
// A place where characters appear, for one team or for all.
#include "match/kx_TovoHelper.h"

namespace skirmish {

class kx_SpawnPoint : public kx_TovoHelper {
public:
    Team m_Team = Team::All;
    // Radius of the random offset around the point.
    float SpawnSpace = 3.0f;

    void Start() override;
    void OnEnable() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

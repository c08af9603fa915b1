#pragma once
// Marks scene objects that belong to one game mode: they are switched off in every other
// mode, and without a room at all.
#include "match/kx_TovoHelper.h"

namespace skirmish {

class kx_GameModeObject : public kx_TovoHelper {
public:
    GameMode m_GameMode = GameMode::FFA;

    void Awake() override;
    void ReadFields(platform::FieldReader& fields) override;
};

}  // namespace skirmish

#pragma once
// One weapon of the catalogue. Its index in the catalogue is its weapon id everywhere.
#include "match/MatchTypes.h"

#include <string>

namespace skirmish {

struct kx_GunInfo {
    std::string Name;  // unique within the catalogue
    GunType Type = GunType::Machinegun;
    int Damage = 0;
    float FireRate = 0.1f;    // seconds between shots
    float ReloadTime = 2.5f;  // seconds
    int Range = 0;
    int Accuracy = 0;
    int Weight = 0;
    int Price = 0;
    int LevelUnlock = 0;
    std::string PickUpPrefab;  // template name of the pick-up, empty for none
    std::string GunIcon;       // image asset name, empty for none
};

}  // namespace skirmish

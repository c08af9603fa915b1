#pragma once
// What every first-person weapon of the local player has: its catalogue entry and magazine.
#include "match/kx_GunInfo.h"
#include "match/kx_Tickable.h"

namespace skirmish {

class kx_GunBase : public kx_Tickable {
public:
    kx_GunInfo Info;  // this gun's own copy of the catalogue entry (its fire mode may change)
    int GunID = 0;    // catalogue index
    int bulletsLeft = 0;
    bool isAimed = false;
    bool isFiring = false;
};

}  // namespace skirmish

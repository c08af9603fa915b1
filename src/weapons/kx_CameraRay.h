#pragma once
// On the local player's camera: while the player stands in a ray-mode pick-up's sphere, looks
// along the view every few frames to find the pick-up the player aims at.
#include "match/kx_Tickable.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <vector>

namespace skirmish {

class kx_GunPickUp;

class kx_CameraRay : public kx_Tickable {
public:
    int CheckFrameRate = 5;
    float DistanceCheck = 2.0f;
    // Everything but the player's own body, triggers' layer and what rays skip.
    std::uint32_t DetectLayers;
    int currentFrame = 0;
    platform::Handle<kx_GunPickUp> gunPickup;
    bool Checking = false;
    // Tags of the ray-mode pick-ups the player stands in.
    std::vector<int> activers;

    kx_CameraRay();

    void SetActiver(bool add, int id);
    // One cast now, as every CheckFrameRate-th frame does.
    void Check();

    void OnUpdate() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void Unfocus();
};

}  // namespace skirmish

#pragma once
// Resets the counters and team scores when the match starts, reads the room's rules, watches
// the team scores and ends the round at the score limit; names the winner.
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Variant.h"

#include <string>

namespace skirmish {

struct BotsStats;

class kx_RoomSettings : public kx_Tickable {
public:
    int Team_1_Score = 0;
    int Team_2_Score = 0;
    GameMode m_GameMode = GameMode::FFA;
    int MaxKills = 0;
    // The stored picture settings, read at match start for the renderer to follow; the
    // volume is applied to the mixer at once.
    int QualityLevel = 3;
    bool TextureFiltering = true;

    // "karv.settings.aniso": 0 off, 1 on, anything else forced on.
    static bool TextureFilteringFor(int aniso) { return aniso != 0; }

    static kx_RoomSettings* Instance();

    void ResetRoom();
    void GetRoomInfo();
    // Quality, texture filtering and volume as stored; the mixer takes the volume now.
    void ApplyStoredSettings();
    void CheckScore();
    std::string GetWinnerName() const;
    // The free-for-all bot with the most kills once it has reached the kill limit.
    const BotsStats* BestBotAtLimit() const;
    void OnTovoCustomRoomPropertiesChanged(const platform::PropertyMap& changed);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    platform::Subscription<const platform::PropertyMap&> m_roomProps;
    platform::Subscription<> m_roundEnd;
};

}  // namespace skirmish

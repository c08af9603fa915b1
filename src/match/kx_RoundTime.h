#pragma once
// The round clock. Every client counts down from one shared start stamp ("RoomTime", the
// service's synchronised clock) so all end the round together without messages; then a
// ten-second countdown leads to the next round or to the end-of-match summary.
#include "match/kx_Tickable.h"
#include "platform/core/Event.h"
#include "platform/core/Sequence.h"
#include "platform/core/Variant.h"

#include <string_view>

namespace skirmish {

class kx_RoundTime : public kx_Tickable {
public:
    static constexpr std::string_view StartTimeKey = "RoomTime";
    static constexpr int kCountdownSeconds = 10;

    RoundStyle m_RoundStyle = RoundStyle::Rounds;
    int RoundDuration = 0;
    float CurrentTime = 0.0f;
    float m_Reference = 0.0f;
    int m_countdown = kCountdownSeconds;
    bool isFinish = false;
    bool roomClose = false;
    bool Initialized = false;
    bool Pause = false;
    // Rounds ended in this scene; the new round's stamp must be newer than the last one's.
    int RoundsPlayed = 0;

    static kx_RoundTime* Instance();

    void Init();
    void GetTime(bool ResetReference);
    void FinishRound();
    void FinishGame();
    void RpcStartTime(int wait);
    void StartTime();
    void Refresh();
    void Countdown();
    void TimeControll();
    bool GetTimeServed() const;
    // True between a new round and the arrival of the master client's stamp for it.
    bool AwaitingStamp() const { return m_awaitingStamp; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnUpdate() override;
    void OnFixedUpdate() override;

private:
    void StampReference();
    // Takes the room's stamp unless it is the one of the round that just ended.
    void ReadReference();

    double m_sceneStart = 0.0;
    float m_staleReference = 0.0f;
    float m_endedRoundStamp = 0.0f;
    bool m_hasStaleReference = false;
    bool m_awaitingStamp = false;
    platform::SequenceHandle m_countdownSequence;
    platform::Subscription<const platform::PropertyMap&> m_roomProps;
};

}  // namespace skirmish

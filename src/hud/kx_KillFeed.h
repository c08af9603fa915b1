#pragma once
// The shared kill feed and the local kill notice. Every client shows the same lines because each
// line travels as one "AddNewKillFeed" call; the local notice is seen only by the killer.
#include "hud/KillFeedRecords.h"
#include "match/EventRecords.h"
#include "match/kx_TovoHelper.h"
#include "platform/core/Event.h"
#include "platform/net/NetTypes.h"

#include <deque>
#include <string>

namespace skirmish::platform {
struct RpcInfo;
}

namespace skirmish {

class kx_KillFeed : public kx_TovoHelper {
public:
    enum class LocalKillDisplay { Individual = 0, Multiple = 1 };
    using LocalKillInfo = skirmish::LocalKillInfo;

    LocalKillDisplay m_LocalKillDisplay = LocalKillDisplay::Individual;
    float IndividualShowTime = 3.0f;
    glm::vec4 SelfColor{0.0f, 1.0f, 0.0f, 1.0f};
    // Local notices waiting; the first is the one on screen.
    std::deque<LocalKillInfo> localKillsQueque;

    // Names and texts longer than this cannot come from a real kill and are dropped.
    static constexpr std::size_t kMaxFeedText = 160;
    // Marker of a line that carries the headshot icon.
    static constexpr int kHeadShotMarker = 1;

    // The scene's kill feed, or none.
    static kx_KillFeed* Find();

    void OnKillFeed(const std::string& t_Killer, const std::string& t_Killed, const std::string& t_HowKill,
                    const std::string& t_team, int t_GunID, int isHeatShot);
    void AddNewKillFeed(const std::string& t_Killer, const std::string& t_Killed,
                        const std::string& t_HowKill, const std::string& m_team, int t_GunID, int isHeatShot);
    void OnJoined();
    void NewLocalKill(const LocalKillInfo& localKill);
    void LocalDisplayDone();

    // Whether `sender` could have announced this line: its own kill or notice; a kill by someone
    // who is not a player (a bot) only from the master, which owns the bots, or from its victim.
    static bool SenderMayAnnounce(const platform::NetPlayer& sender, const std::string& killer,
                                  const std::string& killed);
    // The colours of a line's two names on this client.
    KillFeed BuildLine(const std::string& killer, const std::string& killed, const std::string& howKill,
                       const std::string& team, int gunID, int isHeatShot);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    void OnRemoteFeed(const std::string& killer, const std::string& killed, const std::string& howKill,
                      const std::string& team, int gunID, int isHeatShot, const platform::RpcInfo& info);

    platform::Subscription<const std::string&, const std::string&, const std::string&, const std::string&,
                           int, int>
        m_feed;
    platform::Subscription<const LocalKillInfo&> m_localKill;
    platform::Subscription<const platform::NetPlayer&> m_playerLeft;
    bool m_joinAnnounced = false;
};

}  // namespace skirmish

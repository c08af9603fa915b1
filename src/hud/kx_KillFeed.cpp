/*
 * Carries kill and notice lines from the game's events to the HUD of each client in the room. A
 * local kill feed event goes out as an RPC, and on arrival OnRemoteFeed checks it before
 * AddNewKillFeed builds the coloured line and shows it. Outside a room, or without a network view,
 * the line skips the network and is added directly. The local player's own kills take a separate
 * path: NewLocalKill queues them, and LocalDisplayDone moves on to the next.
 */
#include "hud/kx_KillFeed.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameData.h"
#include "match/kx_RoomSettings.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;

namespace {
// The join notice: its text sits in the victim slot, and the marker keeps the icon off.
constexpr int kNoticeGunID = 777;
constexpr int kNoticeMarker = 20;
}  // namespace

kx_KillFeed* kx_KillFeed::Find() {
    return platform::Runtime::Current().GetScene().FindObjectOfType<kx_KillFeed>();
}

void kx_KillFeed::ReadFields(platform::FieldReader& fields) {
    int display = static_cast<int>(m_LocalKillDisplay);
    fields.Read("m_LocalKillDisplay", display);
    // Only the value 1 selects Multiple; any other number falls back to Individual, so a bad value
    // in the content never becomes an invalid enum.
    m_LocalKillDisplay = display == 1 ? LocalKillDisplay::Multiple : LocalKillDisplay::Individual;
    fields.Read("IndividualShowTime", IndividualShowTime);
    fields.Read("SelfColor", SelfColor);
}

void kx_KillFeed::Awake() {
    if (platform::NetworkView* view = Object().GetComponent<platform::NetworkView>()) {
        // Any client may call this, so the handler goes through OnRemoteFeed and its checks, not
        // straight to AddNewKillFeed. The argument order must match both Rpc calls in this class.
        view->RegisterRpc(*this, "AddNewKillFeed", RpcSender::Anyone,
                          [this](const std::string& killer, const std::string& killed, const std::string& how,
                                 const std::string& team, int gunID, int heat, const RpcInfo& info) {
                              OnRemoteFeed(killer, killed, how, team, gunID, heat, info);
                          });
    }
}

void kx_KillFeed::Start() {
    // Covers the case where the room was joined before this component started; the flag in
    // OnJoined keeps a further call from announcing twice.
    if (MatchRoom::InRoom()) OnJoined();
}

// The handlers capture this, so OnDisable must drop the subscriptions; otherwise a disabled feed
// would go on reacting to events.
void kx_KillFeed::OnEnable() {
    m_feed = {kx_EventHandler::OnKillFeed(),
              [this](const std::string& kl, const std::string& kd, const std::string& hw,
                     const std::string& team, int gid, int hs) { OnKillFeed(kl, kd, hw, team, gid, hs); }};
    m_localKill = {kx_EventHandler::OnKill(), [this](const LocalKillInfo& info) { NewLocalKill(info); }};
    // Every client hears of the departure itself, so the line is added locally. Sending it as an
    // RPC would repeat it once for each remaining player.
    m_playerLeft = {MatchRoom::Client().OnPlayerLeftRoom, [this](const platform::NetPlayer& player) {
                        AddNewKillFeed(player.NickName, "", std::string(kx_GameTexts::LeftOfMatch), "",
                                       kNoticeGunID, kNoticeMarker);
                    }};
}

void kx_KillFeed::OnDisable() {
    m_feed.Reset();
    m_localKill.Reset();
    m_playerLeft.Reset();
}

void kx_KillFeed::OnKillFeed(const std::string& t_Killer, const std::string& t_Killed,
                             const std::string& t_HowKill, const std::string& t_team, int t_GunID,
                             int isHeatShot) {
    platform::NetworkView* view = photonView();
    if (!view || !MatchRoom::InRoom()) {
        // Alone (a practice scene): the line is still shown here.
        AddNewKillFeed(t_Killer, t_Killed, t_HowKill, t_team, t_GunID, isHeatShot);
        return;
    }
    // Nothing is added directly on this path: the target All brings the line back to this client
    // too, and adding it here as well would show it twice.
    view->Rpc("AddNewKillFeed", platform::RpcTarget::All,
              {t_Killer, t_Killed, t_HowKill, t_team, t_GunID, isHeatShot});
}

void kx_KillFeed::OnJoined() {
    if (m_joinAnnounced) return;
    m_joinAnnounced = true;
    platform::NetworkView* view = photonView();
    if (!view) return;
    // Goes to the others only, so the joining player gets no line about itself. The local name
    // sits in the killer slot, which is what lets the notice pass SenderMayAnnounce on the
    // receiving side.
    view->Rpc("AddNewKillFeed", platform::RpcTarget::Others,
              {LocalName(), std::string(kx_GameTexts::JoinedInMatch), std::string(), std::string(),
               kNoticeGunID, kNoticeMarker});
}

// The order of the tests carries the rule. Say A is the master, B another player and X a bot: B
// may announce a kill by B but not one by A, and when X kills B, either A or B may tell it. A
// killer name that matches no player in the room, including an empty one, is treated like a bot's.
bool kx_KillFeed::SenderMayAnnounce(const platform::NetPlayer& sender, const std::string& killer,
                                    const std::string& killed) {
    if (sender.NickName == killer) return true;
    // A player's kill is told by that player alone.
    for (const platform::NetPlayer* player : MatchRoom::Players())
        if (player->NickName == killer) return false;
    // A bot's kill: the master speaks for the bots, a victim for its own death.
    const platform::NetPlayer* master = MatchRoom::Client().MasterClient();
    return sender.NickName == killed || (master && master->ActorNumber == sender.ActorNumber);
}

void kx_KillFeed::OnRemoteFeed(const std::string& killer, const std::string& killed, const std::string& how,
                               const std::string& team, int gunID, int heat, const RpcInfo& info) {
    // Must come first, because the later checks and their log messages dereference the sender.
    if (!info.SenderPlayer) {
        platform::LogWarning("AddNewKillFeed from actor {} dropped: the sender has left", info.Sender);
        return;
    }
    // A text of exactly kMaxFeedText bytes still passes. One overlong text drops the whole line;
    // nothing is cut short.
    if (killer.size() > kMaxFeedText || killed.size() > kMaxFeedText || how.size() > kMaxFeedText ||
        team.size() > kMaxFeedText) {
        platform::LogWarning("AddNewKillFeed from {} dropped: a text is too long",
                             info.SenderPlayer->NickName);
        return;
    }
    if (!SenderMayAnnounce(*info.SenderPlayer, killer, killed)) {
        platform::LogWarning("AddNewKillFeed from {} dropped: it may not announce a kill by \"{}\"",
                             info.SenderPlayer->NickName, killer);
        return;
    }
    AddNewKillFeed(killer, killed, how, team, gunID, heat);
}

// team is the killer's side, and the victim is given the other team's colour: for Delta the killer
// gets Team1Color and the victim Team2Color, for Recon the reverse. In FFA, without game data or
// with any other team text, as in the join and leave notices, both colours keep the defaults of
// KillFeed.
KillFeed kx_KillFeed::BuildLine(const std::string& killer, const std::string& killed,
                                const std::string& howKill, const std::string& team, int gunID,
                                int isHeatShot) {
    KillFeed line;
    const kx_RoomSettings* settings = Object().GetComponent<kx_RoomSettings>();
    // The settings component on this object takes precedence; the room's own mode is used only
    // when there is none.
    const GameMode mode = settings ? settings->m_GameMode : MatchRoom::RoomMode();
    const kx_GameData* data = kx_GameData::Instance();
    if (mode != GameMode::FFA && data) {
        const std::string local = LocalName();
        const auto pick = [&](const std::string& name, const glm::vec4& teamColor) {
            // The empty check keeps a blank slot from taking SelfColor when the local name is
            // blank as well.
            return !name.empty() && name == local ? SelfColor : teamColor;
        };
        if (team == ToString(Team::Delta)) {
            line.KillerColor = pick(killer, data->Team1Color);
            line.KilledColor = pick(killed, data->Team2Color);
        } else if (team == ToString(Team::Recon)) {
            line.KillerColor = pick(killer, data->Team2Color);
            line.KilledColor = pick(killed, data->Team1Color);
        }
    }
    line.Killer = killer.empty() ? std::string(kx_GameTexts::ServerMesagge) : killer;
    line.Killed = killed;
    line.HowKill = howKill;
    // Only the head shot marker sets the flag, so other values count as ordinary lines.
    line.HeatShot = isHeatShot == kHeadShotMarker;
    line.GunID = gunID;
    return line;
}

void kx_KillFeed::AddNewKillFeed(const std::string& t_Killer, const std::string& t_Killed,
                                 const std::string& t_HowKill, const std::string& m_team, int t_GunID,
                                 int isHeatShot) {
    const KillFeed line = BuildLine(t_Killer, t_Killed, t_HowKill, m_team, t_GunID, isHeatShot);
    platform::LogInfo("Kill feed: {} | {} | {}", line.Killer, line.HowKill, line.Killed);
    // Without a HUD the line is still logged but not kept for later.
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) hud->SetKillFeed(line);
}

// In Individual mode the front of the queue is the kill now on screen, so a new one is shown at
// once only if the queue is empty, and is queued either way. With three quick kills the first
// appears and two wait. Multiple mode passes each kill straight on and never queues.
void kx_KillFeed::NewLocalKill(const LocalKillInfo& localKill) {
    kx_UIReferences* hud = kx_UIReferences::Instance();
    if (m_LocalKillDisplay == LocalKillDisplay::Multiple) {
        if (hud) hud->SetLocalKillFeed(localKill, m_LocalKillDisplay);
        return;
    }
    if (localKillsQueque.empty() && hud) hud->SetLocalKillFeed(localKill, m_LocalKillDisplay);
    localKillsQueque.push_back(localKill);
}

// Has to be called when a single kill's display ends, or the waiting ones never appear. It removes
// the kill just shown and then displays the new front, which stays queued while visible so that
// NewLocalKill knows the display is busy. A call on an empty queue does nothing.
void kx_KillFeed::LocalDisplayDone() {
    if (localKillsQueque.empty()) return;
    localKillsQueque.pop_front();
    if (localKillsQueque.empty()) return;
    if (kx_UIReferences* hud = kx_UIReferences::Instance())
        hud->SetLocalKillFeed(localKillsQueque.front(), LocalKillDisplay::Individual);
}

}  // namespace skirmish

/*
 * Runs one flag on each client: who carries it, where it is and when it goes home. The client
 * whose own character touches the flag or brings it home announces that by RPC, and each receiver
 * checks the claim against its own copy before OnPickup or OnCapture changes anything. Drops and
 * returns come from the master client, which also sends the current state to players who join.
 * LateUpdate drives this in a fixed order, from a dead carrier through following, capture and
 * return timer to touch and marker.
 */
#include "modes/kx_FlagInfo.h"

#include "hud/kx_GameTexts.h"
#include "hud/kx_UIReferences.h"
#include "match/MatchRoom.h"
#include "match/PlayerProperties.h"
#include "match/kx_EventHandler.h"
#include "match/kx_GameManager.h"
#include "modes/FlagRules.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Screen.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "player/kx_PlayerDamageManager.h"
#include "player/kx_PlayerSettings.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace skirmish {

using platform::RpcInfo;
using platform::RpcSender;

const platform::RuntimeLocal<platform::Handle<kx_FlagInfo>> kx_FlagInfo::RedFlag;
const platform::RuntimeLocal<platform::Handle<kx_FlagInfo>> kx_FlagInfo::BlueFlag;
const platform::RuntimeLocal<int> kx_FlagInfo::Captures;

namespace {
constexpr int kFlagNoticeWeapon = 777;
constexpr int kFlagNoticeMarker = 15;
// Seconds between two announcements of a touch.
constexpr float kTouchRetry = 0.5f;

// A character without a damage manager counts as dead, since callers test for health at or below
// zero.
float HealthOf(const kx_PlayerSettings& logic) {
    const auto* health = logic.Object().GetComponentInParent<kx_PlayerDamageManager>();
    return health ? health->health : 0.0f;
}

const platform::NetworkView* ViewOf(const kx_PlayerSettings& logic) {
    return logic.Object().GetComponentInParent<platform::NetworkView>();
}
}  // namespace

// Returns the flag the given team goes for, not its own: Awake puts Recon's flag in BlueFlag, and
// Delta gets that one. Called with a flag's own Team, it therefore yields the opposing flag, the
// one its carrier must reach to score.
kx_FlagInfo* kx_FlagInfo::GetFlag(skirmish::Team team) {
    return team == skirmish::Team::Delta ? BlueFlag->Get() : RedFlag->Get();
}

bool kx_FlagInfo::IsHome() const {
    return flags::AtHome(GetTransform().Position(), m_HomePosition);
}

bool kx_FlagInfo::CanBePickedUpBy(const kx_PlayerSettings& logic) const {
    return flags::CanBePickedUpBy(Team, IsHome(), Carrier() != nullptr, logic.m_Team);
}

// Runs on each client that accepts the touch. Taking the other side's flag just sets the carrier,
// while a touch by its own side sends a dropped flag home, which ReturnFlag leaves to the master
// client.
void kx_FlagInfo::OnPickup(kx_PlayerSettings& logic) {
    if (logic.m_Team != Team) {
        m_CarryingPlayer = logic;
    } else if (!IsHome()) {
        ReturnFlag();
    }
}

void kx_FlagInfo::DropFlag() {
    platform::NetworkClient* client = Client();
    // Offline the change is applied directly. In a room only the master client announces it, or
    // each client that sees the dead carrier would send a drop of its own.
    if (client && client->OfflineMode()) return OnDrop(GetTransform().Position());
    if (!client || !client->IsMasterClient()) return;
    if (platform::NetworkView* view = TovoView())
        view->Rpc("OnDrop", platform::RpcTarget::All, {GetTransform().Position()});
}

void kx_FlagInfo::ReturnFlag() {
    platform::NetworkClient* client = Client();
    if (client && client->OfflineMode()) return OnReturn();
    if (!client || !client->IsMasterClient()) return;
    if (platform::NetworkView* view = TovoView()) view->Rpc("OnReturn", platform::RpcTarget::All);
}

void kx_FlagInfo::CaptureFlag() {
    platform::NetworkClient* client = Client();
    if (!client) return;
    if (client->OfflineMode()) return OnCapture(client->LocalActor());
    if (platform::NetworkView* view = TovoView())
        view->Rpc("OnCapture", platform::RpcTarget::All, {client->LocalActor()});
}

void kx_FlagInfo::OnDrop(const glm::vec3& position) {
    m_CarryingPlayer = nullptr;
    GetTransform().SetPosition(position);
    // Starts the countdown in LateUpdate; each drop restarts it in full.
    m_ReturnTimer = ReturnTime;
}

void kx_FlagInfo::OnReturn() {
    GetTransform().SetPosition(m_HomePosition);
}

void kx_FlagInfo::OnCapture(platform::ActorNumber m_actor) {
    // The point goes to the team the flag's state says carried it, not to a team the
    // announcement could name.
    const kx_PlayerSettings* carrier = Carrier();
    // Must be read before the carrier is cleared below, or the team would be lost.
    const skirmish::Team carrierTeam = carrier ? carrier->m_Team : skirmish::Team::None;
    m_CarryingPlayer = nullptr;
    GetTransform().SetPosition(m_HomePosition);
    ++Captures.Get();
    platform::NetworkClient* client = Client();
    // Each client that accepts the capture moves the flag, but the announcing one alone posts the
    // score; otherwise a room of six could post it six times.
    if (!client || m_actor != client->LocalActor()) return;
    const platform::NetPlayer* local = client->LocalPlayer();
    const skirmish::Team team = local ? MatchRoom::PlayerTeam(*local) : skirmish::Team::None;
    Notice(std::string(kx_GameTexts::CaptureTheFlag), std::string(ToString(team)));
    IncreaseScore(carrierTeam != skirmish::Team::None ? carrierTeam : team);
}

void kx_FlagInfo::IncreaseScore(skirmish::Team team) {
    platform::NetworkClient* client = Client();
    const platform::NetPlayer* local = client ? client->LocalPlayer() : nullptr;
    if (!local) return;
    // Without a team the point goes to Delta; a room without the key gets none (logged) and
    // the player's points still count.
    if (const platform::NetRoom* room = client->Room())
        PlayerProperties::SetTeamScore(*room, team == skirmish::Team::Recon ? team : skirmish::Team::Delta);
    PlayerProperties::PostScore(*local, GetRuntime().Rand().Range(150, 200));
}

void kx_FlagInfo::Notice(std::string text, const std::string& team) {
    kx_EventHandler::KillEvent(LocalName(), "", text, team, kFlagNoticeWeapon, kFlagNoticeMarker);
    if (kx_UIReferences* hud = kx_UIReferences::Instance()) kx_UIReferences::SetText(hud->NoticeText, text);
}

void kx_FlagInfo::Awake() {
    // Home is wherever the flag stands now, so it must be in place before it wakes.
    m_HomePosition = GetTransform().Position();
    (Team == skirmish::Team::Recon ? BlueFlag : RedFlag).Get() = *this;
    IconColor = PlayerProperties::GetTeamColor(Team);
    if (platform::NetworkView* view = TovoView()) RegisterRpcs(*view);
}

// Pick-ups and captures may come from anyone, so their handlers check the claim themselves; drops,
// returns and the full state are accepted from the master client alone.
void kx_FlagInfo::RegisterRpcs(platform::NetworkView& view) {
    view.RegisterRpc(
        *this, "OnPickup", RpcSender::Anyone,
        [this](int m_actor, int m_view, const RpcInfo& info) { PickupCall(m_actor, m_view, info); });
    view.RegisterRpc(*this, "OnDrop", RpcSender::MasterClient,
                     [this](glm::vec3 position) { OnDrop(position); });
    view.RegisterRpc(*this, "OnReturn", RpcSender::MasterClient, [this] { OnReturn(); });
    view.RegisterRpc(*this, "OnCapture", RpcSender::Anyone,
                     [this](int m_actor, const RpcInfo& info) { CaptureCall(m_actor, info); });
    view.RegisterRpc(*this, "RpcFlagState", RpcSender::MasterClient,
                     [this](int carrierView, glm::vec3 position, float returnTimer) {
                         StateCall(carrierView, position, returnTimer);
                     });
}

void kx_FlagInfo::OnEnable() {
    // Every client listens, as the master role can pass to another; SendStateTo returns early
    // unless this client holds it.
    if (platform::NetworkClient* client = Client()) {
        m_playerEntered = {client->OnPlayerEnteredRoom,
                           [this](const platform::NetPlayer& player) { SendStateTo(player.ActorNumber); }};
    }
}

void kx_FlagInfo::OnDisable() {
    m_playerEntered = {};
}

// Checks first that the sender speaks for itself and for its own living character, then whether
// the flag can be taken. A false claim is logged, while a vanished character or a differing copy
// is passed over silently.
void kx_FlagInfo::PickupCall(platform::ActorNumber m_actor, int m_view, const RpcInfo& info) {
    auto refuse = [&](const char* reason) {
        platform::LogWarning("Dropped \"OnPickup\" from actor {} on flag {}: {}", info.Sender, ToString(Team),
                             reason);
    };
    if (m_actor != info.Sender) return refuse("it names another player");
    platform::NetworkClient* client = Client();
    platform::NetworkView* avatar = client ? client->FindView(m_view) : nullptr;
    if (!avatar) return;  // the character has gone since
    if (avatar->OwnerActor() != info.Sender) return refuse("the character is not the sender's");
    kx_PlayerSettings* logic = avatar->Object().GetComponent<kx_PlayerSettings>();
    if (!logic) return refuse("the view is not a player character");
    if (HealthOf(*logic) <= 0.0f) return refuse("the character is dead");
    if (!CanBePickedUpBy(*logic)) return;  // this copy disagrees; it waits for the next change
    OnPickup(*logic);
    if (m_actor != client->LocalActor()) return;
    const std::optional<std::string> team = myTeam();
    // The text names the side opposite the player's own: Recon for a Delta player, Delta for
    // others.
    Notice(fmt::format(fmt::runtime(kx_GameTexts::ObtainedFlag), team == "Delta" ? "Recon" : "Delta"),
           team.value_or(""));
}

// Fills the claim from this client's copy of the flags. OnCapture clears the carrier, so a
// repeated announcement of the same capture is refused as not carried.
void kx_FlagInfo::CaptureCall(platform::ActorNumber m_actor, const RpcInfo& info) {
    const kx_PlayerSettings* carrier = Carrier();
    const platform::NetworkView* carrierView = carrier ? ViewOf(*carrier) : nullptr;
    flags::CaptureClaim claim;
    claim.flagTeam = Team;
    claim.carried = carrier != nullptr;
    claim.senderOwnsCarrier =
        m_actor == info.Sender && carrierView && carrierView->OwnerActor() == info.Sender;
    claim.carrierTeam = carrier ? carrier->m_Team : skirmish::Team::None;
    const kx_FlagInfo* base = GetFlag(Team);
    claim.ownFlagAtHome = base && base->IsHome();
    // Receivers see the carrier where its stream last put it; only the carrier's own client
    // sees the touch itself, so the distance is judged there.
    claim.distanceToOwnFlag = -1.0f;
    const flags::CaptureVerdict verdict = flags::JudgeCapture(claim);
    if (verdict != flags::CaptureVerdict::Allowed) {
        platform::LogWarning("Dropped \"OnCapture\" from actor {} on flag {}: {}", info.Sender,
                             ToString(Team), flags::ToString(verdict));
        return;
    }
    OnCapture(m_actor);
}

// View id 0 means nobody carries the flag. If the carrier's view cannot be found here, the flag is
// also left without a carrier and just takes the sent position.
void kx_FlagInfo::StateCall(int carrierView, const glm::vec3& position, float returnTimer) {
    m_CarryingPlayer = nullptr;
    if (carrierView != 0) {
        platform::NetworkClient* client = Client();
        platform::NetworkView* view = client ? client->FindView(carrierView) : nullptr;
        kx_PlayerSettings* logic = view ? view->Object().GetComponent<kx_PlayerSettings>() : nullptr;
        if (logic) m_CarryingPlayer = *logic;
    }
    GetTransform().SetPosition(position);
    m_ReturnTimer = returnTimer;
}

void kx_FlagInfo::SendStateTo(platform::ActorNumber newcomer) {
    platform::NetworkClient* client = Client();
    platform::NetworkView* view = TovoView();
    if (!client || !view || !client->IsMasterClient()) return;
    const kx_PlayerSettings* carrier = Carrier();
    const platform::NetworkView* carrierView = carrier ? ViewOf(*carrier) : nullptr;
    // The timer goes along, so a newcomer continues a running countdown instead of starting
    // without one.
    view->RpcTo("RpcFlagState", newcomer,
                {carrierView ? carrierView->ViewID() : 0, GetTransform().Position(), m_ReturnTimer});
}

void kx_FlagInfo::LateUpdate() {
    const float dt = GetRuntime().DeltaTime();
    if (kx_PlayerSettings* carrier = Carrier()) {
        if (HealthOf(*carrier) <= 0.0f) DropFlag();
    }
    // Carrier() is asked again because DropFlag may have cleared it just now, as it does offline.
    // Moving the flag before CheckCapture lets the capture distance use this frame's position.
    if (kx_PlayerSettings* carrier = Carrier()) GetTransform().SetPosition(carrier->FlagPoint().Position());
    CheckCapture();
    // -1 means no countdown. With 0.01 left and a frame of 0.016 the timer reaches -0.006, is set
    // to -1 and ReturnFlag is called once. Each client counts, but in a room only the master
    // client's call sends anything.
    if (m_ReturnTimer != -1.0f) {
        m_ReturnTimer -= dt;
        if (m_ReturnTimer <= 0.0f) {
            m_ReturnTimer = -1.0f;
            ReturnFlag();
        }
    }
    CheckTouch(dt);
    UpdateMarker();
}

void kx_FlagInfo::CheckCapture() {
    kx_PlayerSettings* carrier = Carrier();
    // Clients that merely watch the carrier stop here, which leaves the announcement to its own
    // client.
    if (!carrier || !carrier->isLocal()) return;
    const kx_FlagInfo* base = GetFlag(Team);
    if (!base || !base->IsHome()) return;
    const float distance = glm::length(GetTransform().Position() - base->GetTransform().Position());
    if (distance < flags::CaptureDistance) CaptureFlag();
}

kx_PlayerSettings* kx_FlagInfo::LocalCharacter() const {
    const kx_GameManager* manager = kx_GameManager::Instance();
    platform::SceneObject* avatar = manager ? manager->OurPlayer.Get() : nullptr;
    kx_PlayerSettings* logic = avatar ? avatar->GetComponent<kx_PlayerSettings>() : nullptr;
    // The character must carry the local tag and be alive, so a dead body lying on the flag takes
    // nothing.
    if (!logic || logic->Object().Tag() != kx_PlayerSettings::LocalTag || HealthOf(*logic) <= 0.0f)
        return nullptr;
    return logic;
}

void kx_FlagInfo::CheckTouch(float dt) {
    m_touchWait = std::max(0.0f, m_touchWait - dt);
    if (m_touchWait > 0.0f) return;
    kx_PlayerSettings* logic = LocalCharacter();
    if (!logic || !CanBePickedUpBy(*logic)) return;
    if (glm::length(logic->GetTransform().Position() - GetTransform().Position()) > TouchRadius) return;
    // The carrier changes only when the announcement is handled; without the wait, the touch could
    // be sent again each frame until then.
    m_touchWait = kTouchRetry;
    PickupObject(*logic);
}

std::optional<kx_FlagInfo::IconRect> kx_FlagInfo::IconPlace(const platform::Camera* camera,
                                                            const glm::vec3& target, glm::vec2 iconSize,
                                                            float screenHeight) {
    if (!camera) return std::nullopt;
    const glm::vec3 point = camera->WorldToScreenPoint(target);
    // A depth of zero or less is not in front of the camera, so no marker is placed.
    if (point.z <= 0.0f) return std::nullopt;
    // The y axis is flipped: with a height of 1080, a point at (400, 300) and a 20 by 20 icon, the
    // rectangle starts at (395, 773) and measures 33 by 33.
    return IconRect{point.x - 5.0f, screenHeight - point.y - 7.0f, iconSize.x + 13.0f, iconSize.y + 13.0f};
}

void kx_FlagInfo::UpdateMarker() {
    const kx_GameManager* manager = kx_GameManager::Instance();
    const platform::SceneObject* target = IconTarget.Get();
    // Without an icon target the marker follows the flag itself.
    const glm::vec3 at = target ? target->GetTransform().Position() : GetTransform().Position();
    m_marker = IconPlace(manager ? manager->CameraRendered() : nullptr, at, IconSize,
                         static_cast<float>(platform::Screen::Of(GetRuntime()).Height()));
}

void kx_FlagInfo::ReadFields(platform::FieldReader& fields) {
    fields.ReadEnum("Team", Team, {{"Delta", skirmish::Team::Delta}, {"Recon", skirmish::Team::Recon}});
    fields.Read("ReturnTime", ReturnTime);
    fields.Read("TouchRadius", TouchRadius);
    fields.Read("FlagIcon", FlagIcon);
    fields.Read("IconTarget", IconTarget);
    fields.Read("IconSize", IconSize);
}

}  // namespace skirmish

/*
 * Answers questions about connection, ownership, team and game mode, asking the runtime for its
 * network client on each call instead of keeping a pointer. Teams and modes are text properties
 * compared with fixed names, and a missing or unknown text gives a neutral answer. The runtime may
 * have no client, in which case the answer is none, false, null or a default. Only the game mode
 * and the scratch player list are kept between calls.
 */
#include "match/kx_TovoHelper.h"

#include "match/PropertiesKeys.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

namespace skirmish {

namespace {

// A property of another type than text counts as missing, so callers meet just two cases.
std::optional<std::string> TeamText(const platform::NetPlayer& player) {
    const platform::Variant* value = player.Property(PropertiesKeys::TeamKey);
    if (!value) return std::nullopt;
    if (const std::string* text = value->TryGet<std::string>()) return *text;
    return std::nullopt;
}

// Depth-first search that tests an object before its children. An inactive or dying object ends
// its branch, so nothing below it is found even if the name matches.
platform::SceneObject* FindNamed(platform::SceneObject& object, std::string_view name) {
    if (!object.ActiveInHierarchy() || object.IsBeingDestroyed()) return nullptr;
    if (object.Name() == name) return &object;
    for (platform::Transform* child : object.GetTransform().Children()) {
        if (platform::SceneObject* found = FindNamed(child->Object(), name)) return found;
    }
    return nullptr;
}

}  // namespace

platform::NetworkClient* kx_TovoHelper::Client() const {
    return GetRuntime().FindSystem<platform::NetworkClient>();
}

bool kx_TovoHelper::isConnected() const {
    const platform::NetworkClient* client = Client();
    return client && (client->IsConnected() || client->OfflineMode());
}

bool kx_TovoHelper::isRoomReady() const {
    // Client() needs no null check here: isConnected() is false without a client, and && stops
    // there.
    return isConnected() && Client()->State() == platform::ClientState::Joined;
}

std::optional<std::string> kx_TovoHelper::myTeam() const {
    const platform::NetworkClient* client = Client();
    const platform::NetPlayer* local = client ? client->LocalPlayer() : nullptr;
    return local ? TeamText(*local) : std::nullopt;
}

std::string kx_TovoHelper::LocalName() const {
    const platform::NetworkClient* client = Client();
    const platform::NetPlayer* local = client && isConnected() ? client->LocalPlayer() : nullptr;
    return local ? local->NickName : "None";
}

std::optional<std::string> kx_TovoHelper::GetTeam(const platform::NetPlayer* player) const {
    if (!player || !isConnected()) return std::nullopt;
    return TeamText(*player);
}

Team kx_TovoHelper::GetTeamEnum(const platform::NetPlayer* player) const {
    const std::optional<std::string> team = GetTeam(player);
    // An empty optional equals no text, so a missing team falls through both tests to All.
    if (team == "Recon") return Team::Recon;
    if (team == "Delta") return Team::Delta;
    return Team::All;
}

GameMode kx_TovoHelper::GetGameMode() {
    if (!isConnected() || !isRoomReady()) return GameMode::FFA;
    // A kept mode is not read again, even if the room's property changes later.
    if (GameModeDownloaded) return mGameMode;
    const platform::NetRoom* room = Client()->Room();
    const platform::Variant* value = room ? room->Property(PropertiesKeys::GameModeKey) : nullptr;
    const std::string* text = value ? value->TryGet<std::string>() : nullptr;
    if (text) {
        // A text that matches none of these names leaves GameModeDownloaded false, so the next
        // call reads the property again.
        for (GameMode mode : {GameMode::TDM, GameMode::FFA, GameMode::CTF, GameMode::DM}) {
            if (*text == ToString(mode)) {
                mGameMode = mode;
                GameModeDownloaded = true;
                break;
            }
        }
    }
    return mGameMode;
}

// The result refers to the member list, so the next call on this component overwrites it. Players
// without a team never match, not even an empty `team`.
const std::vector<const platform::NetPlayer*>& kx_TovoHelper::GetPlayersInTeam(std::string_view team) {
    PlayerList.clear();
    if (const platform::NetworkClient* client = Client()) {
        for (const platform::NetPlayer* player : client->PlayerList()) {
            if (TeamText(*player) == team) PlayerList.push_back(player);
        }
    }
    return PlayerList;
}

platform::NetworkView* kx_TovoHelper::photonView() const {
    return Object().GetComponentInParent<platform::NetworkView>();
}

// With owner 3, the client whose local actor is 3 gets true at once; if player 3 has left or is
// inactive, the master client gets true instead. The zero test keeps an ownerless view from
// matching a local actor number of 0.
bool kx_TovoHelper::isMine() const {
    const platform::NetworkView* view = photonView();
    const platform::NetworkClient* client = Client();
    if (!view || !client || !client->InRoom()) return false;
    const platform::ActorNumber owner = view->CreatorActor();
    if (owner != 0 && owner == client->LocalActor()) return true;
    // Room objects have no owner in the room either, so they are the master client's too.
    const platform::NetPlayer* ownerPlayer = client->Player(owner);
    const bool ownerGone = !ownerPlayer || ownerPlayer->IsInactive;
    return client->IsMasterClient() && ownerGone;
}

platform::NetworkView* kx_TovoHelper::FindPlayerView(int viewId) const {
    const platform::NetworkClient* client = Client();
    return client ? client->FindView(viewId) : nullptr;
}

platform::SceneObject* kx_TovoHelper::FindPlayerRoot(int viewId) const {
    platform::NetworkView* view = FindPlayerView(viewId);
    return view ? &view->Object() : nullptr;
}

platform::NetworkView* kx_TovoHelper::GetTovoView(const platform::SceneObject& object) {
    if (auto* own = object.GetComponent<platform::NetworkView>()) return own;
    for (platform::Transform* child : object.GetTransform().Children()) {
        if (auto* found = child->Object().GetComponentInChildren<platform::NetworkView>(true)) return found;
    }
    return nullptr;
}

// Roots are searched in order and the first match wins, so of two objects with the same name the
// earlier is returned.
platform::SceneObject* kx_TovoHelper::FindTovoPlayer(const platform::NetPlayer& player) const {
    for (platform::SceneObject* root : GetScene().Roots()) {
        if (platform::SceneObject* found = FindNamed(*root, player.NickName)) return found;
    }
    return nullptr;
}

}  // namespace skirmish

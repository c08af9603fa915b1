// The networked-object side of the client: views, instantiation, remote calls and streams.
#include <cmath>
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetLimits.h"
#include "platform/net/NetworkClient.h"
#include "platform/net/NetworkView.h"

#include <algorithm>

namespace skirmish::platform {

using wire::Msg;

// Freed ids are reused first, oldest first; after that the next slot of this actor's own block is
// taken. Each actor has its own block, so clients pick ids without asking each other: if
// kViewIdsPerActor were 1000, actor 2 would get 2001, 2002 and so on up to 2999. Returns 0 when
// the block is used up, which InstantiateAs treats as failure.
int NetworkClient::AllocateViewId() {
    if (!m_freeViewIds.empty()) {
        const int viewId = m_freeViewIds.front();
        m_freeViewIds.pop_front();
        return viewId;
    }
    if (m_nextViewSlot >= kViewIdsPerActor) return 0;
    return m_localActor * kViewIdsPerActor + m_nextViewSlot++;
}

void NetworkClient::ResetViewIds() {
    m_nextViewSlot = 1;
    m_freeViewIds.clear();
}

void NetworkClient::HandleDestroy(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int})) return DropBad("destroy");
    const int viewId = *args[0].TryGet<std::int32_t>();
    if (NetworkView* view = FindView(viewId)) m_runtime.GetScene().Destroy(view->Object());
    // The entry goes and the answer below is sent even if no live view was found, so an object
    // that is already gone here does not hold its id back.
    m_views.erase(viewId);
    // Everything this client sent to the old object is on the wire before this: once every
    // client has said so, the relay lets the creator use the id again.
    if (InRoom()) Send(Msg::DestroyDone, {viewId});
}

void NetworkClient::HandleViewIdFreed(const VariantArray& args) {
    if (!wire::HasShape(args, {VariantType::Int})) return DropBad("freed view id");
    const int viewId = *args[0].TryGet<std::int32_t>();
    const int first = m_localActor * kViewIdsPerActor;
    // m_nextViewSlot is the next unused slot, so the upper bound is exclusive. If kViewIdsPerActor
    // were 1000, actor 2 with next slot 4 would have issued 2001 to 2003, and only those could
    // come back.
    const bool issued = viewId > first && viewId < first + m_nextViewSlot;
    // An id that still has a live view or is queued already must not be queued again, or
    // AllocateViewId would hand it to two objects.
    const bool known = FindView(viewId) != nullptr ||
                       std::find(m_freeViewIds.begin(), m_freeViewIds.end(), viewId) != m_freeViewIds.end();
    if (!issued || known) {
        return LogWarning("Ignored the release of view id {}: it is not one of ours out of use", viewId);
    }
    m_freeViewIds.push_back(viewId);
}

Handle<SceneObject> NetworkClient::Instantiate(std::string_view templateName, const glm::vec3& position,
                                               const glm::quat& rotation, int group, VariantArray data) {
    return InstantiateAs(templateName, position, rotation, group, std::move(data), false);
}

Handle<SceneObject> NetworkClient::InstantiateRoomObject(std::string_view templateName,
                                                         const glm::vec3& position, const glm::quat& rotation,
                                                         int group, VariantArray data) {
    if (!IsMasterClient()) {
        LogWarning("Only the master client instantiates room objects (\"{}\")", templateName);
        return {};
    }
    return InstantiateAs(templateName, position, rotation, group, std::move(data), true);
}

Handle<SceneObject> NetworkClient::InstantiateAs(std::string_view templateName, const glm::vec3& position,
                                                 const glm::quat& rotation, int group, VariantArray data,
                                                 bool roomObject) {
    if (!CanSendInRoom("Instantiate")) return {};
    const int viewId = AllocateViewId();
    if (viewId == 0) {
        LogError("No view id left for \"{}\": every id of this player is in use", templateName);
        return {};
    }
    const std::string name(templateName);
    // Created locally before anything is sent: if the template cannot be built, the other clients
    // hear nothing. Room objects get owner 0, which NetworkView::OwnerActor resolves to the
    // current master client, though their id still comes from this actor's block. The data is
    // copied here because the message below needs it too.
    NetworkView* view =
        Spawn(roomObject ? 0 : m_localActor, viewId, name, position, rotation, group, data, roomObject);
    if (!view) return {};
    Send(Msg::Instantiate, {viewId, name, position, rotation, group, std::move(data), roomObject});
    return Handle<SceneObject>(view->Object());
}

NetworkView* NetworkClient::Spawn(ActorNumber owner, int viewId, const std::string& templateName,
                                  const glm::vec3& position, const glm::quat& rotation, int group,
                                  VariantArray data, bool roomObject) {
    // Guards against a second object under a live id. FindView also gives null for an entry whose
    // object is gone, and such an entry is simply overwritten below.
    if (FindView(viewId)) {
        LogWarning("View {} exists already; \"{}\" not instantiated again", viewId, templateName);
        return nullptr;
    }
    NetworkView* view = nullptr;
    {
        // Components wake only once the view knows who it is, so their creation hooks can ask.
        Scene::BuildScope build(m_runtime.GetScene());
        auto object = m_runtime.Content().Instantiate(templateName, position, rotation);
        if (!object) {
            LogError("Could not instantiate \"{}\" for the network: {}", templateName,
                     object.Error().ToString());
            return nullptr;
        }
        SceneObject& root = *object.Value();
        view = root.GetComponent<NetworkView>();
        if (!view) view = &root.AddComponent<NetworkView>();
        // Must happen inside the build scope, before OnEnable: the template name stored here is
        // what makes IsSceneView false, and without it the view would try to register itself as a
        // scene object.
        view->Setup(viewId, owner, roomObject, templateName, group, std::move(data));
        m_views[viewId] = Handle<NetworkView>(view);
    }
    return view;
}

void NetworkClient::HandleInstantiate(const VariantArray& args) {
    if (!wire::HasShape(args,
                        {VariantType::Int, VariantType::Int, VariantType::String, VariantType::Vector3,
                         VariantType::Quaternion, VariantType::Int, VariantType::Array, VariantType::Bool})) {
        return DropBad("instantiate");
    }
    if (!IsPlainAssetName(*args[2].TryGet<std::string>())) return DropBad("instantiate of a path");
    Spawn(*args[0].TryGet<std::int32_t>(), *args[1].TryGet<std::int32_t>(), *args[2].TryGet<std::string>(),
          *args[3].TryGet<glm::vec3>(), *args[4].TryGet<glm::quat>(), *args[5].TryGet<std::int32_t>(),
          *args[6].TryGet<VariantArray>(), *args[7].TryGet<bool>());
}

void NetworkClient::Destroy(NetworkView& view) {
    const bool allowed = !InRoom() || view.IsMine() || IsMasterClient();
    if (!allowed) {
        LogWarning("Destroy of view {} refused: it belongs to actor {}", view.ViewID(), view.OwnerActor());
        return;
    }
    // Scene views are removed from the local scene only, with no message. The id is not put in
    // m_freeViewIds here: it returns to that queue only through HandleViewIdFreed, once the other
    // clients have dropped the object.
    if (InRoom() && !view.IsSceneView()) Send(Msg::Destroy, {view.ViewID()});
    m_views.erase(view.ViewID());
    m_runtime.GetScene().Destroy(view.Object());
}

void NetworkClient::Destroy(SceneObject& object) {
    if (NetworkView* view = object.GetComponent<NetworkView>()) {
        Destroy(*view);
    } else {
        m_runtime.GetScene().Destroy(object);
    }
}

NetworkView* NetworkClient::FindView(int viewId) const {
    auto it = m_views.find(viewId);
    return it == m_views.end() ? nullptr : it->second.Get();
}

// Returns a snapshot, so changes to m_views while SendStreams runs the writers do not invalidate
// its loop. The pointers are raw and meant for immediate use, not for keeping.
std::vector<NetworkView*> NetworkClient::Views() const {
    std::vector<NetworkView*> out;
    for (const auto& [id, handle] : m_views) {
        if (NetworkView* view = handle.Get()) out.push_back(view);
    }
    return out;
}

void NetworkClient::RegisterSceneView(NetworkView& view) {
    if (view.ViewID() <= 0) return;
    // Scene ids occupy the block below that of actor 1, so they cannot clash with ids from
    // AllocateViewId.
    if (view.ViewID() >= kViewIdsPerActor) {
        LogError("Scene view id {} on \"{}\" is out of range (1..{})", view.ViewID(), view.Object().Name(),
                 kViewIdsPerActor - 1);
        return;
    }
    NetworkView* existing = FindView(view.ViewID());
    if (existing && existing != &view) {
        LogError("Two scene objects use view id {}: \"{}\" and \"{}\"", view.ViewID(),
                 existing->Object().Name(), view.Object().Name());
        return;
    }
    m_views[view.ViewID()] = Handle<NetworkView>(view);
}

// The identity check matters when two objects have shared an id: a scene view refused as a
// duplicate, or an old object whose id now names a new one, must not remove the other's entry when
// it is destroyed. Entries with a dead handle are cleared too.
void NetworkClient::ForgetView(int viewId, const NetworkView& view) {
    auto it = m_views.find(viewId);
    if (it != m_views.end() && (it->second.Get() == &view || !it->second)) m_views.erase(it);
}

void NetworkClient::Rpc(NetworkView& view, std::string_view name, RpcTarget target,
                        const VariantArray& args) {
    if (!CanSendInRoom("Rpc")) return;
    // All and AllBuffered both run here and go out. MasterClient on the master itself runs here
    // and is not sent; on any other client it is only sent, as are the remaining targets.
    const bool runHere = target == RpcTarget::All || target == RpcTarget::AllBuffered ||
                         (target == RpcTarget::MasterClient && IsMasterClient());
    const int viewId = view.ViewID();
    const bool sendOn = !(target == RpcTarget::MasterClient && IsMasterClient());
    if (sendOn) Send(Msg::Rpc, {viewId, std::string(name), static_cast<std::int32_t>(target), 0, args});
    // Sent first, run second: a handler that sends its own calls keeps them after this one.
    if (runHere) view.Dispatch(name, args, m_localActor);
}

void NetworkClient::RpcTo(NetworkView& view, std::string_view name, ActorNumber actor,
                          const VariantArray& args) {
    if (!CanSendInRoom("Rpc")) return;
    // A call to oneself skips the relay but still passes Dispatch, so argument types and sender
    // rights are checked as for any other call.
    if (actor == m_localActor) {
        view.Dispatch(name, args, m_localActor);
        return;
    }
    Send(Msg::Rpc,
         {view.ViewID(), std::string(name), static_cast<std::int32_t>(RpcTarget::Others), actor, args});
}

void NetworkClient::SendStreams(float dt) {
    if (!InRoom()) return;
    m_streamTimer += dt;
    const double interval = 1.0 / m_sendRate;
    if (m_streamTimer < interval) return;
    // Keeps the remainder so that uneven frames do not slow the average rate, and drops whole
    // missed rounds instead of sending them in a burst. At 20 rounds per second the interval is
    // 0.05: a timer of 0.12 sends once and leaves 0.02.
    m_streamTimer = std::fmod(m_streamTimer, interval);
    const std::int32_t sequence = ++m_streamSequence;
    // One stamp for the whole round: the copies learn how old what they read is.
    const auto sentMs = static_cast<std::int32_t>(std::llround(ServerTime() * 1000.0));
    for (NetworkView* view : Views()) {
        if (!view->HasObservers() || !view->IsMine() || !view->IsActiveAndEnabled()) continue;
        Send(Msg::Stream, {view->ViewID(), sequence, sentMs, view->WriteStream()}, Channel::Unreliable);
    }
}

void NetworkClient::HandleStream(const VariantArray& args) {
    using enum VariantType;
    if (!wire::HasShape(args, {Int, Int, Int, Int, Array})) return DropBad("stream");
    const int viewId = *args[1].TryGet<std::int32_t>();
    const ActorNumber sender = *args[0].TryGet<std::int32_t>();
    const VariantArray& chunks = *args[4].TryGet<VariantArray>();
    NetworkView* view = FindView(viewId);
    if (!view) {
        // An update may overtake the instantiation it belongs to: counted, and logged at the
        // first few and then every thousandth so a stream at 20 Hz does not flood the log.
        ++m_droppedStreams;
        if (m_droppedStreams <= 3 || m_droppedStreams % 1000 == 0) {
            LogWarning(
                "Dropped a stream update of actor {} for view {}, which was never instantiated "
                "here ({} so far)",
                sender, viewId, m_droppedStreams);
        }
        return;
    }
    // OwnerActor is compared, not the creator, so updates from the master client are accepted for
    // room objects and for those of a player who has left.
    if (sender != view->OwnerActor()) {
        return LogWarning("Dropped a stream update of view {}: actor {} does not speak for it", viewId,
                          sender);
    }
    // One list of values per observer of the view.
    if (!std::all_of(chunks.begin(), chunks.end(), [](const Variant& c) { return c.Is<VariantArray>(); })) {
        return DropBad("stream values that are not one list per observer");
    }
    // The sequence is recorded only after the checks above, so an update rejected by them does not
    // make later ones look old. Once recorded it stays so, even if ReadStream then drops the
    // update.
    const int sequence = *args[2].TryGet<std::int32_t>();
    // Unreliable updates may arrive late or twice: only newer ones apply.
    if (!view->AcceptStreamSequence(sender, sequence)) return;
    const double sentTime = *args[3].TryGet<std::int32_t>() / 1000.0;
    view->ReadStream(chunks, StreamInfo{sender, sequence, sentTime});
}

}  // namespace skirmish::platform

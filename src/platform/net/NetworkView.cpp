/*
 * Gives a scene object its network identity and carries calls and streamed state between its
 * components and the client. Components fill two lists, handlers for named calls and writer-reader
 * pairs, and entries whose owner is gone are skipped. Outgoing calls go to NetworkClient, which
 * brings the ones to run here back to Dispatch. WriteStream and ReadStream move one list of values
 * per observer, matched by position, so all copies must add their observers in the same order. The
 * right to speak for the view is worked out on each query from the creator number and the room.
 */
#include "platform/net/NetworkView.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/net/NetworkClient.h"

#include <algorithm>

namespace skirmish::platform {

NetworkClient* NetworkView::Client() const {
    return GetRuntime().FindSystem<NetworkClient>();
}

// Nothing is cached, so a change of master client or a departure takes effect on the next query.
// If actor 3 created the view and has left while actor 1 is master, the answer is 1; outside a
// room it is the stored creator.
ActorNumber NetworkView::OwnerActor() const {
    const NetworkClient* client = Client();
    const NetRoom* room = client ? client->Room() : nullptr;
    if (!room) return m_ownerActor;
    // Room objects, scene objects and what a leaver left behind answer to the master client.
    if (m_ownerActor == 0 || !room->Player(m_ownerActor)) return room->MasterClientId;
    return m_ownerActor;
}

// Unlike OwnerActor, this does not fall back to the master client when the creator has left: the
// creator's own number is looked up. Only a stored 0 is resolved to the master client.
const NetPlayer* NetworkView::Owner() const {
    const NetworkClient* client = Client();
    return client ? client->Player(m_ownerActor == 0 ? OwnerActor() : m_ownerActor) : nullptr;
}

bool NetworkView::IsMine() const {
    const NetworkClient* client = Client();
    // Without a client or a room nobody else could speak for the object, so code that asks IsMine
    // first also runs offline.
    if (!client || !client->InRoom()) return true;
    return OwnerActor() == client->LocalActor();
}

void NetworkView::Setup(int viewId, ActorNumber owner, bool roomObject, std::string templateName, int group,
                        VariantArray data) {
    m_viewId = viewId;
    m_ownerActor = owner;
    m_roomObject = roomObject;
    m_templateName = std::move(templateName);
    m_group = group;
    m_data = std::move(data);
}

void NetworkView::ReadFields(FieldReader& fields) {
    fields.Read("viewId", m_viewId);
}

void NetworkView::OnEnable() {
    if (!IsSceneView()) return;
    // A scene object's view joins the network as soon as it is live.
    GetRuntime().System<NetworkClient>().RegisterSceneView(*this);
}

void NetworkView::OnDestroy() {
    if (NetworkClient* client = Client()) client->ForgetView(m_viewId, *this);
}

void NetworkView::AddRpc(Component& owner, std::string name, std::vector<VariantType> argTypes,
                         RpcSender allowed, RpcHandler handler) {
    m_rpcs.push_back({Handle<Component>(owner), std::move(name), std::move(argTypes), allowed,
                      std::make_shared<const RpcHandler>(std::move(handler))});
}

void NetworkView::UnregisterRpcs(const Component& owner) {
    std::erase_if(m_rpcs, [&](const Registration& r) { return !r.owner || r.owner.Get() == &owner; });
    // Removing an observer shifts the positions of those behind it and changes the part count, so
    // the other copies must drop it too or ReadStream refuses the updates.
    std::erase_if(m_observers, [&](const Observer& o) { return !o.owner || o.owner.Get() == &owner; });
}

bool NetworkView::AnswersRpc(std::string_view name) const {
    return std::any_of(m_rpcs.begin(), m_rpcs.end(),
                       [&](const Registration& r) { return r.owner && r.name == name; });
}

void NetworkView::Rpc(std::string_view name, RpcTarget target, VariantArray args) {
    GetRuntime().System<NetworkClient>().Rpc(*this, name, target, args);
}

void NetworkView::RpcTo(std::string_view name, ActorNumber actor, VariantArray args) {
    GetRuntime().System<NetworkClient>().RpcTo(*this, name, actor, args);
}

void NetworkView::AddObserver(Component& owner, std::vector<VariantType> types, StreamWriter writer,
                              StreamReader reader, bool anyValues) {
    m_observers.push_back({Handle<Component>(owner), std::move(types), std::move(writer),
                           std::make_shared<const StreamReader>(std::move(reader)), anyValues});
}

bool NetworkView::SenderAllowed(RpcSender allowed, ActorNumber sender) const {
    switch (allowed) {
        case RpcSender::Anyone:
            return true;
        case RpcSender::MasterClient: {
            const NetworkClient* client = Client();
            const NetRoom* room = client ? client->Room() : nullptr;
            return room && room->MasterClientId == sender;
        }
        case RpcSender::Owner:
            return OwnerActor() == sender;
    }
    return false;
}

namespace {

std::string TypeList(const VariantArray& args) {
    std::string out;
    for (const Variant& arg : args) {
        if (!out.empty()) out += ", ";
        out += VariantTypeName(arg.Type());
    }
    return out;
}

bool TypesMatch(const std::vector<VariantType>& expected, const VariantArray& args) {
    if (expected.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].Type() != expected[i]) return false;
    }
    return true;
}

}  // namespace

void NetworkView::Dispatch(std::string_view name, const VariantArray& args, ActorNumber sender) {
    // Copied: a handler may register, unregister or destroy while it runs.
    std::vector<Registration> matches;
    // Several components may answer one name. Each match is then checked and run on its own, so a
    // type mismatch or a standard exception in one does not stop the others.
    for (const Registration& r : m_rpcs) {
        if (r.owner && r.name == name) matches.push_back(r);
    }
    if (matches.empty()) {
        LogWarning("Dropped call \"{}\" on view {}: nothing here answers it", name, m_viewId);
        return;
    }
    const NetworkClient* client = Client();
    RpcInfo info{sender, client ? client->Player(sender) : nullptr, this};
    for (const Registration& r : matches) {
        if (!TypesMatch(r.argTypes, args)) {
            LogWarning("Dropped call \"{}\" on view {} from actor {}: arguments ({}) do not fit", name,
                       m_viewId, sender, TypeList(args));
            continue;
        }
        if (!SenderAllowed(r.allowed, sender)) {
            LogWarning("Dropped call \"{}\" on view {}: actor {} may not send it", name, m_viewId, sender);
            continue;
        }
        // An earlier handler in this loop may have destroyed this owner. A registration that was
        // merely removed meanwhile still runs, because the loop works on copies.
        Component* owner = r.owner.Get();
        if (!owner || owner->IsBeingDestroyed()) continue;
        try {
            (*r.handler)(args, info);
        } catch (const std::exception& e) {
            LogError("Call \"{}\" on view {} failed: {}", name, m_viewId, e.what());
        }
    }
}

bool NetworkView::AcceptStreamSequence(ActorNumber sender, int sequence) {
    // With 7 last accepted from actor 2, a 7 or a 5 from actor 2 is refused and a 9 passes, as
    // gaps are fine. A 1 from a different sender passes too, since numbers are compared only
    // within one sender.
    if (sender == m_lastStreamSender && sequence <= m_lastStreamSequence) return false;
    m_lastStreamSender = sender;
    m_lastStreamSequence = sequence;
    return true;
}

VariantArray NetworkView::WriteStream() {
    VariantArray chunks;
    for (const Observer& o : m_observers) {
        VariantArray values;
        if (o.owner && o.writer) o.writer(values);
        // An observer whose owner is gone still adds an empty list, which keeps the count and the
        // positions of the parts behind it right for the readers.
        chunks.emplace_back(std::move(values));
    }
    return chunks;
}

void NetworkView::ReadStream(const VariantArray& chunks, const StreamInfo& info) {
    if (chunks.size() != m_observers.size()) {
        LogWarning("Dropped a stream update of view {}: {} parts for {} readers", m_viewId, chunks.size(),
                   m_observers.size());
        return;
    }
    // All parts are checked first: half an update would leave the copy in a state no sender had.
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const VariantArray* values = chunks[i].TryGet<VariantArray>();
        // Observers added through ObserveValues carry no type list, so only the presence of a list
        // is checked and their reader judges the values. For the rest the types must match
        // exactly; if the second of two parts does not fit, the first reader is not run either.
        if (!values || (!m_observers[i].anyValues && !TypesMatch(m_observers[i].types, *values))) {
            LogWarning("Dropped a stream update of view {} from actor {}: part {} ({}) does not fit",
                       m_viewId, info.Sender, i,
                       values ? TypeList(*values) : std::string(VariantTypeName(chunks[i].Type())));
            return;
        }
    }
    // Copied: a reader may observe, unregister or destroy while it runs.
    std::vector<Observer> observers = m_observers;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        if (!observers[i].owner || observers[i].owner->IsBeingDestroyed()) continue;
        try {
            (*observers[i].reader)(*chunks[i].TryGet<VariantArray>(), info);
        } catch (const std::exception& e) {
            LogError("Stream reader of view {} failed: {}", m_viewId, e.what());
        }
    }
}

}  // namespace skirmish::platform

#pragma once
// The network identity of a scene object: its view id, its owner, the remote calls its
// components answer and the state it streams. Every incoming call passes one gate here:
// known name, right arity and types, allowed sender; anything else is dropped with a log line.
#include "platform/core/Component.h"
#include "platform/core/Variant.h"
#include "platform/net/NetTypes.h"
#include "platform/net/RpcSignature.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

class NetworkClient;
class NetworkView;

// What a handler learns about a call besides its arguments; the sender is the relay's word.
struct RpcInfo {
    ActorNumber Sender = 0;
    const NetPlayer* SenderPlayer = nullptr;  // none once the sender has left
    NetworkView* View = nullptr;
};

struct StreamInfo {
    ActorNumber Sender = 0;
    int Sequence = 0;
    // The sender's synchronised clock (ServerTime) when it wrote the update; its age on
    // arrival is ServerTime() - SentTime.
    double SentTime = 0.0;
};

using RpcHandler = std::function<void(const VariantArray& args, const RpcInfo& info)>;
using StreamWriter = std::function<void(VariantArray& out)>;
using StreamReader = std::function<void(const VariantArray& in, const StreamInfo& info)>;

class NetworkView : public Component {
public:
    int ViewID() const { return m_viewId; }
    // The creating actor; 0 for room objects and scene objects, which the master client owns.
    ActorNumber CreatorActor() const { return m_ownerActor; }
    // The actor whose client speaks for this view now (room objects follow the master client).
    ActorNumber OwnerActor() const;
    const NetPlayer* Owner() const;
    // This client speaks for the view: it owns it, or nobody else can (no room, room object
    // on the master client).
    bool IsMine() const;
    bool IsRoomObject() const { return m_roomObject || m_ownerActor == 0; }
    bool IsSceneView() const { return m_templateName.empty(); }
    const std::string& TemplateName() const { return m_templateName; }
    const VariantArray& InstantiationData() const { return m_data; }
    int Group() const { return m_group; }

    // Declares a call the component `owner` answers; it ends when that component is destroyed.
    // The handler's parameters are the call's arguments, optionally followed by `const RpcInfo&`:
    //   RegisterRpc(*this, "SyncDamage", RpcSender::Anyone,
    //               [](float damage, const std::string& killer, int cause, const RpcInfo& info) {...});
    // A call whose arguments do not have exactly those types never reaches the handler.
    template <typename Handler>
    void RegisterRpc(Component& owner, std::string name, RpcSender allowed, Handler handler) {
        using Signature = HandlerSignature<RpcInfo, Handler>;
        AddRpc(owner, std::move(name), Signature::Types(), allowed, Signature::Wrap(std::move(handler)));
    }
    void UnregisterRpcs(const Component& owner);
    bool AnswersRpc(std::string_view name) const;

    void Rpc(std::string_view name, RpcTarget target, VariantArray args = {});
    void RpcTo(std::string_view name, ActorNumber actor, VariantArray args = {});

    // The owner's writer runs at the send rate and returns a value or a tuple of values; the
    // other copies' reader takes the same values, optionally followed by `const StreamInfo&`.
    template <typename Writer, typename Reader>
    void Observe(Component& owner, Writer writer, Reader reader) {
        using Signature = HandlerSignature<StreamInfo, Reader>;
        using Written = typename PackedTypes<std::invoke_result_t<Writer&>>::Types;
        static_assert(std::is_same_v<Written, typename Signature::Values>,
                      "a stream's writer returns exactly the values its reader takes");
        AddObserver(
            owner, Signature::Types(),
            [writer = std::move(writer)](VariantArray& out) mutable { PackValues(writer(), out); },
            Signature::Wrap(std::move(reader)));
    }

    // A stream with more than one form (a compact one and its fall-back): the reader is given
    // whatever values arrived and checks them itself.
    void ObserveValues(Component& owner, StreamWriter writer, StreamReader reader) {
        AddObserver(owner, {}, std::move(writer), std::move(reader), true);
    }

    void ReadFields(FieldReader& fields) override;
    void OnEnable() override;
    void OnDestroy() override;

    // The single gate of incoming calls; used by the client.
    void Dispatch(std::string_view name, const VariantArray& args, ActorNumber sender);
    // Stream plumbing; used by the client.
    bool HasObservers() const { return !m_observers.empty(); }
    VariantArray WriteStream();
    void ReadStream(const VariantArray& chunks, const StreamInfo& info);
    // Whether an update of `sender` is newer than the last one applied; a new owner (the master
    // taking over) starts its own count.
    bool AcceptStreamSequence(ActorNumber sender, int sequence);
    void Setup(int viewId, ActorNumber owner, bool roomObject, std::string templateName, int group,
               VariantArray data);

private:
    struct Registration {
        Handle<Component> owner;
        std::string name;
        std::vector<VariantType> argTypes;
        RpcSender allowed = RpcSender::Anyone;
        // Shared: the dispatcher works on a copy of the list, and a handler keeps its state.
        std::shared_ptr<const RpcHandler> handler;
    };
    struct Observer {
        Handle<Component> owner;
        std::vector<VariantType> types;
        StreamWriter writer;
        std::shared_ptr<const StreamReader> reader;
        bool anyValues = false;
    };

    void AddRpc(Component& owner, std::string name, std::vector<VariantType> argTypes, RpcSender allowed,
                RpcHandler handler);
    void AddObserver(Component& owner, std::vector<VariantType> types, StreamWriter writer,
                     StreamReader reader, bool anyValues = false);
    NetworkClient* Client() const;
    bool SenderAllowed(RpcSender allowed, ActorNumber sender) const;

    int m_viewId = 0;
    ActorNumber m_ownerActor = 0;
    bool m_roomObject = false;
    std::string m_templateName;
    int m_group = 0;
    VariantArray m_data;
    int m_lastStreamSequence = -1;
    ActorNumber m_lastStreamSender = 0;
    std::vector<Registration> m_rpcs;
    std::vector<Observer> m_observers;
};

}  // namespace skirmish::platform

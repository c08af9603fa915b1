// Writes the seed corpus: one file per kind of traffic, framed as the decode targets read it.
// Usage: make_corpus <corpus folder>
#include "NetDecodeTargets.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace skirmish;
using fuzz::Record;
using platform::VariantArray;
using platform::VariantMap;
using platform::wire::Encode;
using platform::wire::Msg;

// Replaces any file of that name. The records of one file are replayed in order against the same
// relay or client, so later ones can build on what earlier ones set up.
void Write(const std::filesystem::path& file, const std::vector<Record>& records) {
    // Adds the framing: the packet {0xc1} with selector 0 becomes the four bytes 0, 1, 0, 0xc1.
    // The length has two bytes, so a packet must not exceed 65535 bytes.
    const platform::Bytes bytes = fuzz::JoinRecords(records);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Selectors: 0 first client reliable, 2 second client reliable, 3 second client unreliable.
void RelaySeeds(const std::filesystem::path& dir) {
    // glm takes w first, so this is no rotation.
    const glm::quat identity(1, 0, 0, 0);
    Write(dir / "properties",
          {{2, Encode(Msg::SetProperties, {0, VariantMap{{"RoomFrienlyFire", true}}, VariantMap{}})},
           {0, Encode(Msg::SetProperties, {2, VariantMap{{"Team", 1}}, VariantMap{{"Team", {}}}})},
           {0, Encode(Msg::SetProperties, {0, VariantMap{{"RoomPassworld", "x"}}, VariantMap{}})}});
    // 1001 is the "Box" that FeedRelay has the first client instantiate before any record runs, so
    // these calls name an object that exists.
    Write(dir / "calls", {{0, Encode(Msg::Rpc, {1001, "Note", 3, 0, VariantArray{"kept"}})},
                          {2, Encode(Msg::Rpc, {1001, "Note", 2, 0, VariantArray{1.5f, glm::vec3(1, 2, 3)}})},
                          {0, Encode(Msg::Rpc, {1001, "Note", 0, 2, VariantArray{identity}})},
                          {0, Encode(Msg::Rpc, {1001, "Note", 9, 0, VariantArray{}})}});
    // The order carries the life of an object: the second client makes 2001, streams its state,
    // then destroys it, and the first client answers with DestroyDone. Selector 0x12 is the second
    // client, reliable, after 0.1 s.
    Write(dir / "objects",
          {{2, Encode(Msg::Instantiate, {2001, "Box", glm::vec3(1), identity, 0, VariantArray{7}, false})},
           {0, Encode(Msg::Instantiate, {1002, "Box", glm::vec3(2), identity, 1, VariantArray{}, true})},
           {3, Encode(Msg::Stream,
                      {2001, 1, 50,
                       VariantArray{platform::Variant(VariantArray{glm::vec3(1), identity, 3, true})}})},
           {0x12, Encode(Msg::Destroy, {2001})},
           {0, Encode(Msg::DestroyDone, {2001})},
           {0, Encode(Msg::Destroy, {1002})}});
    Write(dir / "events", {{2, Encode(Msg::RaiseEvent, {7, VariantMap{{"k", 1}}, 0, VariantArray{}})},
                           {3, Encode(Msg::RaiseEvent, {8, "x", 1, VariantArray{1, 2, "bad"}})},
                           {0, Encode(Msg::RaiseEvent, {9, platform::Variant(), 2, VariantArray{}})}});
    // FeedRelay has already put both clients in a room, so the second one leaves before it tries
    // the lobby calls. The high selector bits move the clock: 0x32 lets 0.3 s pass before
    // JoinRandom, and 0xf2 lets 1.5 s pass before LeaveLobby.
    Write(dir / "lobby",
          {{2, Encode(Msg::LeaveRoom, {})},
           {2, Encode(Msg::JoinLobby, {})},
           {2, Encode(Msg::FindFriends, {VariantArray{"U1", "nobody"}})},
           {2, Encode(Msg::SetNickName, {"Renamed"})},
           {2, Encode(Msg::CreateRoom, {"", VariantMap{{"MaxPlayers", 2},
                                                       {"LobbyProperties", VariantArray{"m"}},
                                                       {"Properties", VariantMap{{"m", "map"}}}}})},
           {0, Encode(Msg::SetRoomFlags, {false, false})},
           {0x32, Encode(Msg::JoinRandom, {VariantMap{{"m", "map"}}})},
           {0, Encode(Msg::Ping, {12})},
           {0xf2, Encode(Msg::LeaveLobby, {})}});
    // Only the packets are odd here; the record framing around them is still valid, so each one
    // reaches the relay by itself. The encoded ones decode as messages but do not fit: a second
    // Hello from a client that has already sent one, and a type number forced in by a cast.
    Write(dir / "malformed", {{0, {0xc1}},
                              {2, {0x93, 0x09, 0x91}},
                              {0, {0xdd, 0xff, 0xff, 0xff, 0xff}},
                              {2, Encode(Msg::Hello, {"1.0", "eu", "again", "again"})},
                              {0, Encode(static_cast<Msg>(200), {})}});
}

// FeedClient reads only bit 0 of the selector, and differently from the relay: 1 runs a frame
// right after the packet, 0 leaves it queued with the next. A 0 followed by a 1 therefore arrives
// as two packets in one frame.
void ClientSeeds(const std::filesystem::path& dir) {
    const glm::quat identity(1, 0, 0, 0);
    // Same five fields as the player entries in FeedClient's Joined message, which lists players 1
    // and 2, so 3 is new to the room.
    const VariantArray newcomer{3, "P3", "U3", false, VariantMap{{"Team", 2}}};
    // The join and the property change for player 3 land in the same frame, so the second depends
    // on the first having been handled.
    Write(dir / "players",
          {{0, Encode(Msg::PlayerJoined, {newcomer})},
           {1, Encode(Msg::PropertiesChanged, {3, VariantMap{{"Kills", 4}}, 3})},
           {0, Encode(Msg::NickNameChanged, {3, "Renamed"})},
           {1, Encode(Msg::PlayerLeft, {1, 2})},
           {0, Encode(Msg::PropertiesChanged, {0, VariantMap{{"RoomFrienlyFire", true}}, 2})}});
    // "Box" is the one template ClientFixture writes, while "Missing" has no file and takes the
    // path of a template that cannot be found. The call on 1001 comes in the same frame as its
    // creation, and the stream in the same frame as its destruction.
    Write(
        dir / "objects",
        {{0, Encode(Msg::InstantiateIn, {1, 1001, "Box", glm::vec3(1), identity, 0, VariantArray{5}, false})},
         {1, Encode(Msg::RpcIn, {1, 1001, "Note", VariantArray{"hi"}})},
         {0, Encode(Msg::StreamIn, {1, 1001, 4, 200,
                                    VariantArray{platform::Variant(VariantArray{glm::vec3(2), identity})}})},
         {1, Encode(Msg::DestroyIn, {1001})},
         {0, Encode(Msg::ViewIdFreed, {1001})},
         {0, Encode(Msg::InstantiateIn,
                    {0, 1002, "Missing", glm::vec3(0), identity, 0, VariantArray{}, true})}});
    Write(dir / "events", {{0, Encode(Msg::EventIn, {1, 7, VariantMap{{"k", VariantArray{1, 2}}}})},
                           {1, Encode(Msg::EventIn, {1, 300, "x"})},
                           {0, Encode(Msg::RoomFlags, {false, true})}});
    // LeftRoom is last so that the earlier replies reach a client still in its room.
    Write(dir / "lobby",
          {{0, Encode(Msg::RoomList, {VariantArray{VariantMap{{"Name", "A"}, {"PlayerCount", 1}}}, 1, 3, 1})},
           {0, Encode(Msg::FriendsResult, {VariantArray{VariantArray{"U1", true, "Arena"}}})},
           {0, Encode(Msg::OperationFailed, {4, 4, "a room of that name exists"})},
           {0, Encode(Msg::Pong, {0, 1000})},
           {1, Encode(Msg::LeftRoom, {})}});
    // The last three are properly encoded but wrong in content: text where the "objects" seed has
    // a number, a template name that climbs out of its folder, and a type number given by a cast.
    Write(dir / "malformed", {{0, {0xc1}},
                              {1, {0x94, 0x48, 0xa1, 0x78}},
                              {0, Encode(Msg::RpcIn, {"who", 1, "Note", VariantArray{}})},
                              {0, Encode(Msg::InstantiateIn, {1, 1003, "../scenes/Arena", glm::vec3(0),
                                                              identity, 0, VariantArray{}, false})},
                              {0, Encode(static_cast<Msg>(2), {})}});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::filesystem::path root = argv[1];
    // An output stream does not create folders, so both must exist before the seeds are written.
    // They are kept apart because both sets use names such as "objects" and "lobby".
    std::filesystem::create_directories(root / "relay");
    std::filesystem::create_directories(root / "client");
    RelaySeeds(root / "relay");
    ClientSeeds(root / "client");
    return 0;
}

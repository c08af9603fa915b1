/*
 * Drives the statistics panel. Enabling it subscribes to the network events and starts a refresh
 * that repeats every UpdateEach seconds. Each refresh restarts the Counting sequence, which rolls
 * random numbers and ends on the service's counts, and updates the ping display at once. Both the
 * roll and the real counts pass through the same four fields and ShowCounts.
 */
#include "lobby/kx_TovoStatistics.h"

#include "hud/kx_GameTexts.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetworkClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace skirmish {

glm::vec4 PingColor(int ping) {
    if (ping <= 150) return {0.0f, 1.0f, 0.0f, 1.0f};
    if (ping < 225) return {1.0f, 0.92f, 0.016f, 1.0f};
    return {1.0f, 0.0f, 0.0f, 1.0f};
}

// The integer division comes first, so the fill moves in steps of one hundredth: 183 ms gives 36
// and a fill of 0.64. Above 500 ms the result is negative and relies on the image's limit.
float PingFill(int ping) {
    return 1.0f - static_cast<float>(ping * 100 / 500) / 100.0f;
}

void kx_TovoStatistics::ReadFields(platform::FieldReader& fields) {
    fields.Read("RandomTime", RandomTime);
    fields.Read("UpdateEach", UpdateEach);
    fields.Read("RootUI", RootUI);
    fields.Read("AllRoomText", AllRoomText);
    fields.Read("AllPlayerText", AllPlayerText);
    fields.Read("AllPlayerInRoomText", AllPlayerInRoomText);
    fields.Read("AllPlayerInLobbyText", AllPlayerInLobbyText);
    fields.Read("PingText", PingText);
    fields.Read("PingImage", PingImage);
    // The value is the period of the repeated refresh, which needs a positive length.
    if (UpdateEach <= 0.0f) fields.Fail("UpdateEach", "must be above 0");
}

void kx_TovoStatistics::ShowRoot(bool visible) {
    if (RootUI) RootUI->SetActive(visible);
}

void kx_TovoStatistics::Awake() {
    // Sets the starting state; later changes arrive through the events subscribed in OnEnable.
    ShowRoot(platform::Network().IsConnected());
}

void kx_TovoStatistics::OnEnable() {
    platform::NetworkClient& net = platform::Network();
    m_onConnected = {net.OnConnectedToMaster, [this] { ShowRoot(true); }};
    m_onDisconnected = {net.OnDisconnected, [this](platform::DisconnectCause) { ShowRoot(false); }};
    // The counts come with the room list; one that arrives after the roll settles them anew.
    m_onRoomList = {net.OnRoomListUpdate, [this](const std::vector<platform::RoomInfo>&) {
                        // While the roll runs the list is ignored, as the next frame would
                        // overwrite the counts and the roll ends by reading them anyway.
                        if (!m_counting.Running()) ShowServiceCounts();
                    }};
    Refresh();
    m_repeat = Every(UpdateEach, UpdateEach, [this] { Refresh(); });
}

void kx_TovoStatistics::OnDisable() {
    m_onConnected.Reset();
    m_onDisconnected.Reset();
    m_onRoomList.Reset();
}

void kx_TovoStatistics::Refresh() {
    // Ends a roll still in progress, so two sequences never write the same fields.
    m_counting.Cancel();
    m_counting = StartSequence(Counting());
    const int ping = platform::Network().Ping();
    if (PingText) PingText->SetText(fmt::format("{} ms", ping));
    if (PingImage) {
        PingImage->color = PingColor(ping);
        PingImage->SetFillAmount(PingFill(ping));
    }
}

// A RandomTime of 0 or less skips the roll and shows the service's counts directly.
platform::Sequence kx_TovoStatistics::Counting() {
    Started = true;
    platform::Random& random = GetRuntime().Rand();
    // A short roll of numbers before the real counts, so a refresh is seen to happen.
    for (GetTime = 0.0f; GetTime < RandomTime; GetTime += GetRuntime().DeltaTime()) {
        AllRooms = random.Range(0, 999);
        AllPlayers = random.Range(0, 999);
        AllPlayerInRoom = random.Range(0, 999);
        AllPlayerInLobby = random.Range(0, 999);
        ShowCounts();
        co_await platform::WaitFrame{};
    }
    ShowServiceCounts();
}

void kx_TovoStatistics::ShowServiceCounts() {
    platform::NetworkClient& net = platform::Network();
    AllRooms = net.CountOfRooms();
    AllPlayers = net.CountOfPlayers();
    // The service's own counts: the room list leaves out hidden rooms and their players.
    AllPlayerInRoom = net.CountOfPlayersInRooms();
    // A negative count is shown as 0.
    AllPlayerInLobby = std::max(0, net.CountOfPlayersOnMaster());
    ShowCounts();
}

void kx_TovoStatistics::ShowCounts() {
    auto show = [](platform::Handle<platform::Text>& text, std::string_view format, int value) {
        // The format texts are not compile-time constants here, hence fmt::runtime; a malformed
        // one throws when shown.
        if (text) text->SetText(fmt::format(fmt::runtime(format), value));
    };
    show(AllRoomText, kx_GameTexts::RoomsCreated, AllRooms);
    show(AllPlayerText, kx_GameTexts::PlayersOnline, AllPlayers);
    show(AllPlayerInRoomText, kx_GameTexts::PlayersPlaying, AllPlayerInRoom);
    show(AllPlayerInLobbyText, kx_GameTexts::PlayersInLobby, AllPlayerInLobby);
}

}  // namespace skirmish

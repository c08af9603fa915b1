/*
 * Fills one row of the room list from a room's data and turns a click on its button into a join.
 * GetInfo keeps a copy of the room and writes the widgets; JoinRoom later hands that copy to the
 * lobby, so GetInfo has to run before a click can mean anything.
 */
#include "lobby/kx_RoomInfo.h"

#include "lobby/LobbyRules.h"
#include "lobby/kx_Lobby.h"
#include "match/PropertiesKeys.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace skirmish {

namespace {
// Names and texts come from other players: shown as typed, never as styling.
void ShowPlain(platform::Handle<platform::Text>& text, std::string value) {
    if (!text) return;
    // Switched off before the text is set, so markup in a name is never interpreted.
    text->richText = false;
    text->SetText(std::move(value));
}
}  // namespace

void kx_RoomInfo::ReadFields(platform::FieldReader& fields) {
    fields.Read("RoomNameText", RoomNameText);
    fields.Read("MapNameText", MapNameText);
    fields.Read("PlayersText", PlayersText);
    fields.Read("GameModeText", GameModeText);
    fields.Read("PingText", PingText);
    fields.Read("MaxKillText", MaxKillText);
    fields.Read("JoinButton", JoinButton);
    fields.Read("FullText", FullText);
    fields.Read("PrivateUI", PrivateUI);
}

void kx_RoomInfo::Awake() {
    // Keeps a handle, not a pointer, so a lobby that is gone reads as empty.
    Lobby = platform::Handle<kx_Lobby>(GetScene().FindObjectOfType<kx_Lobby>(true));
    if (JoinButton) {
        JoinButton->onClick.Subscribe([self = platform::Handle<kx_RoomInfo>(this)] {
            if (kx_RoomInfo* info = self.Get()) info->JoinRoom();
        });
    }
}

void kx_RoomInfo::GetInfo(const platform::RoomInfo& room) {
    // Copied because the join happens later, when the caller's list may have changed.
    cacheInfo = room;
    const platform::PropertyMap& p = room.CustomProperties;
    ShowPlain(RoomNameText, room.Name);
    ShowPlain(MapNameText, StringProperty(p, PropertiesKeys::CustomSceneName));
    ShowPlain(GameModeText, StringProperty(p, PropertiesKeys::GameModeKey));
    ShowPlain(PlayersText, fmt::format("{}/{}", room.PlayerCount, room.MaxPlayers));
    ShowPlain(MaxKillText, fmt::format("{0} Kills", IntProperty(p, PropertiesKeys::RoomMaxKills)));
    ShowPlain(PingText, fmt::format("{} ms", IntProperty(p, PropertiesKeys::MaxPing)));
    const bool isPrivate = room.HasPassword || !StringProperty(p, PropertiesKeys::RoomPassworld).empty();
    if (PrivateUI) PrivateUI->SetActive(isPrivate);
    // A maximum of 0 or less means no limit: 4 of 4 is full, while 4 of 0 still has a place. The
    // button and the full mark are therefore never both active.
    const bool hasPlace = room.MaxPlayers <= 0 || room.PlayerCount < room.MaxPlayers;
    if (JoinButton) JoinButton->Object().SetActive(hasPlace);
    if (FullText) FullText->SetActive(!hasPlace);
}

void kx_RoomInfo::JoinRoom() {
    // A row built under a hidden list has not woken yet, so the lobby may still be unknown.
    if (!Lobby) Lobby = platform::Handle<kx_Lobby>(GetScene().FindObjectOfType<kx_Lobby>(true));
    if (kx_Lobby* lobby = Lobby.Get()) lobby->JoinListedRoom(cacheInfo);
}

}  // namespace skirmish

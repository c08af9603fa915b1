#pragma once
// The lobby's rules that need no scene: region codes, option stepping, nickname clean-up,
// room names and reads of listed rooms; rooms are made with match/RoomCreation.h.
#include "match/MatchTypes.h"
#include "match/RoomCreation.h"
#include "platform/core/Random.h"
#include "platform/core/Variant.h"
#include "platform/net/NetTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skirmish {

// Region codes as the service knows them; the values are the dropdown's ordering key.
enum class SeverRegionCode {
    eu = 0,
    us = 1,
    asia = 2,
    jp = 3,
    none = 4,
    au = 5,
    usw = 6,
    sa = 7,
    cae = 8,
    kr = 9,
    in = 10,
    ru = 11,
    rue = 12
};

std::string_view ToString(SeverRegionCode code);
std::optional<SeverRegionCode> RegionFromName(std::string_view name);
// The dropdown lists every region but `none`: index i is code i up to 3, code i + 1 after.
SeverRegionCode RegionForDropdownIndex(int index);
int DropdownIndexForRegion(SeverRegionCode code);
// The twelve real regions in dropdown order.
std::vector<std::string> RegionDropdownOptions();

// One step of a create-panel option: wraps at both ends; an index already outside the list
// is left alone.
int StepIndex(int index, int count, bool forward);

// A room above the own ping limit cannot be joined; 0 means the room has no limit.
bool PingAllowsJoin(int ownPing, int roomMaxPing);

// A nickname as typed made safe to show: line breaks and rich-text brackets removed, so a name
// can neither span lines nor pose as a role badge, and outer spaces trimmed.
std::string CleanNickname(std::string_view typed);

// "[PUBLIC] " + the first two characters of the nickname (fewer when it is shorter) + number.
std::string AutoRoomName(std::string_view nickname, int number);

// Display name of a mode: the text table's name for TDM, FFA and CTF, the member name otherwise.
std::string ModeDisplayName(GameMode mode);
// Bots fill free slots only in the modes that have teams or free for all.
bool ModeAllowsBots(GameMode mode);

// Typed reads of a listed room's properties: a missing or mistyped value gives the fallback.
int IntProperty(const platform::PropertyMap& properties, std::string_view key, int fallback = 0);
std::string StringProperty(const platform::PropertyMap& properties, std::string_view key);

}  // namespace skirmish

#pragma once
// MessagePack form of packets and Variants. Decoding is bounded (sizes, depth, element
// counts) and never throws: anything malformed comes back as none.
#include "platform/core/Variant.h"
#include "platform/net/Protocol.h"

#include <cstddef>
#include <initializer_list>
#include <optional>

namespace skirmish::platform::wire {

struct Limits {
    std::size_t maxPacketBytes = 1 << 20;
    std::size_t maxElements = 4096;  // per array or map
    std::size_t maxStringBytes = 1 << 16;
    std::size_t maxDepth = 16;
};

struct Packet {
    Msg type{};
    VariantArray args;
};

Bytes Encode(Msg type, const VariantArray& args);
Bytes EncodeVariant(const Variant& value);

std::optional<Packet> Decode(const Bytes& data, const Limits& limits = {});
std::optional<Variant> DecodeVariant(const Bytes& data, const Limits& limits = {});

// The arguments have at least these types, in order (extra arguments are allowed so newer
// senders can append fields).
bool HasShape(const VariantArray& args, std::initializer_list<VariantType> types);

}  // namespace skirmish::platform::wire

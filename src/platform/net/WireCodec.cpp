/*
 * Writes Variants as MessagePack and reads them back. Encoding walks the value recursively into
 * one growing buffer; a packet is an array whose first element is the message code and whose other
 * elements are the arguments. Decoding lets msgpack parse under size limits, then Convert rebuilds
 * the tree with checks of its own, and Decode splits the code from the arguments.
 */
#include "platform/net/WireCodec.h"

#include <msgpack.hpp>

#include <cstring>
#include <limits>

namespace skirmish::platform::wire {
namespace {

// These ids are part of the wire format: Pack writes them and Convert compares against them, so
// both ends must agree on the numbers.
constexpr std::int8_t kExtVector3 = 1;
constexpr std::int8_t kExtQuaternion = 2;

using Packer = msgpack::packer<msgpack::sbuffer>;

// The floats are copied as they lie in memory, and Convert copies them back the same way. The
// 16-byte buffer limits count to four.
void PackFloats(Packer& packer, std::int8_t type, const float* values, std::size_t count) {
    char raw[16];
    std::memcpy(raw, values, count * sizeof(float));
    packer.pack_ext(static_cast<std::uint32_t>(count * sizeof(float)), type);
    packer.pack_ext_body(raw, static_cast<std::uint32_t>(count * sizeof(float)));
}

// The packer's own pack_float writes whole numbers as integers, which would change a
// float property into an int on the way; this always writes a float32.
void PackFloat32(msgpack::sbuffer& buffer, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // 0xca marks a float32 and the bits follow high byte first: 1.0f is 0x3f800000, so the bytes
    // are ca 3f 80 00 00.
    const char raw[5] = {static_cast<char>(0xca), static_cast<char>(bits >> 24),
                         static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                         static_cast<char>(bits)};
    buffer.write(raw, sizeof raw);
}

// Each TryGet is dereferenced untested because the case has already fixed the stored type. The
// buffer must be the one the packer writes to: floats go straight into it, between the packer's
// own writes.
void Pack(msgpack::sbuffer& buffer, Packer& packer, const Variant& value) {
    switch (value.Type()) {
        case VariantType::None:
            packer.pack_nil();
            return;
        case VariantType::Bool:
            packer.pack(*value.TryGet<bool>());
            return;
        case VariantType::Int:
            packer.pack(*value.TryGet<std::int32_t>());
            return;
        case VariantType::Float:
            PackFloat32(buffer, *value.TryGet<float>());
            return;
        case VariantType::String:
            packer.pack(*value.TryGet<std::string>());
            return;
        case VariantType::Vector3: {
            const glm::vec3& v = *value.TryGet<glm::vec3>();
            const float raw[3] = {v.x, v.y, v.z};
            PackFloats(packer, kExtVector3, raw, 3);
            return;
        }
        case VariantType::Quaternion: {
            const glm::quat& q = *value.TryGet<glm::quat>();
            const float raw[4] = {q.x, q.y, q.z, q.w};
            PackFloats(packer, kExtQuaternion, raw, 4);
            return;
        }
        case VariantType::Bytes: {
            const Bytes& bytes = *value.TryGet<Bytes>();
            packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
            packer.pack_bin_body(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<std::uint32_t>(bytes.size()));
            return;
        }
        case VariantType::Array: {
            const VariantArray& items = *value.TryGet<VariantArray>();
            // The count goes first and exactly that many items must follow; in a map, each is a
            // key and then its value.
            packer.pack_array(static_cast<std::uint32_t>(items.size()));
            for (const Variant& item : items) Pack(buffer, packer, item);
            return;
        }
        case VariantType::Map: {
            const VariantMap& items = *value.TryGet<VariantMap>();
            packer.pack_map(static_cast<std::uint32_t>(items.size()));
            for (const auto& [key, item] : items) {
                packer.pack(key);
                Pack(buffer, packer, item);
            }
            return;
        }
    }
}

Bytes ToBytes(const msgpack::sbuffer& buffer) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    return Bytes(begin, begin + buffer.size());
}

// Rebuilds a parsed object as a Variant, copying strings and bytes so that the result outlives the
// msgpack handle. The root is at depth 0 and each container adds one, so with maxDepth 16 a value
// at depth 16 passes and one at 17 is refused. A failure at any level makes the whole result none.
std::optional<Variant> Convert(const msgpack::object& object, const Limits& limits, std::size_t depth) {
    if (depth > limits.maxDepth) return std::nullopt;
    switch (object.type) {
        case msgpack::type::NIL:
            return Variant();
        case msgpack::type::BOOLEAN:
            return Variant(object.via.boolean);
        case msgpack::type::POSITIVE_INTEGER:
            // A Variant int has 32 bits, so 2147483648 is refused rather than wrapped.
            if (object.via.u64 > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return std::nullopt;
            return Variant(static_cast<std::int32_t>(object.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            if (object.via.i64 < std::numeric_limits<std::int32_t>::min()) return std::nullopt;
            return Variant(static_cast<std::int32_t>(object.via.i64));
        case msgpack::type::FLOAT32:
        case msgpack::type::FLOAT64:
            return Variant(static_cast<float>(object.via.f64));
        case msgpack::type::STR:
            if (object.via.str.size > limits.maxStringBytes) return std::nullopt;
            return Variant(std::string(object.via.str.ptr, object.via.str.size));
        case msgpack::type::BIN: {
            // Needs no length check here: the unpack limits already cap binary data at
            // maxPacketBytes.
            const auto* begin = reinterpret_cast<const std::uint8_t*>(object.via.bin.ptr);
            return Variant(Bytes(begin, begin + object.via.bin.size));
        }
        case msgpack::type::EXT: {
            const std::size_t size = object.via.ext.size;
            float raw[4];
            // The size must match exactly, 12 bytes for a vector and 16 for a quaternion, so the
            // copy cannot overrun raw. Copying also avoids reading floats from an unaligned
            // address.
            if (object.via.ext.type() == kExtVector3 && size == 3 * sizeof(float)) {
                std::memcpy(raw, object.via.ext.data(), size);
                return Variant(glm::vec3(raw[0], raw[1], raw[2]));
            }
            if (object.via.ext.type() == kExtQuaternion && size == 4 * sizeof(float)) {
                std::memcpy(raw, object.via.ext.data(), size);
                // The wire order is x, y, z, w, but this constructor takes w first.
                return Variant(glm::quat(raw[3], raw[0], raw[1], raw[2]));
            }
            return std::nullopt;
        }
        case msgpack::type::ARRAY: {
            if (object.via.array.size > limits.maxElements) return std::nullopt;
            VariantArray items;
            items.reserve(object.via.array.size);
            for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
                auto item = Convert(object.via.array.ptr[i], limits, depth + 1);
                if (!item) return std::nullopt;
                items.push_back(std::move(*item));
            }
            return Variant(std::move(items));
        }
        case msgpack::type::MAP: {
            if (object.via.map.size > limits.maxElements) return std::nullopt;
            VariantMap items;
            for (std::uint32_t i = 0; i < object.via.map.size; ++i) {
                const msgpack::object_kv& kv = object.via.map.ptr[i];
                if (kv.key.type != msgpack::type::STR || kv.key.via.str.size > limits.maxStringBytes)
                    return std::nullopt;
                auto item = Convert(kv.val, limits, depth + 1);
                if (!item) return std::nullopt;
                // A repeated key keeps its last value.
                items.insert_or_assign(std::string(kv.key.via.str.ptr, kv.key.via.str.size),
                                       std::move(*item));
            }
            return Variant(std::move(items));
        }
    }
    return std::nullopt;
}

}  // namespace

Bytes EncodeVariant(const Variant& value) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    Pack(buffer, packer, value);
    return ToBytes(buffer);
}

Bytes Encode(Msg type, const VariantArray& args) {
    msgpack::sbuffer buffer;
    Packer packer(buffer);
    // The message code takes a slot of its own: two arguments make an array of three.
    packer.pack_array(static_cast<std::uint32_t>(args.size() + 1));
    packer.pack(static_cast<std::uint8_t>(type));
    for (const Variant& arg : args) Pack(buffer, packer, arg);
    return ToBytes(buffer);
}

std::optional<Variant> DecodeVariant(const Bytes& data, const Limits& limits) {
    if (data.empty() || data.size() > limits.maxPacketBytes) return std::nullopt;
    try {
        // The limits are, in order, for arrays, maps, strings, binary data, extensions and depth.
        // The parser gets one level more than maxDepth because Convert counts the root as depth 0.
        const msgpack::unpack_limit unpackLimit(limits.maxElements, limits.maxElements, limits.maxStringBytes,
                                                limits.maxPacketBytes, 64, limits.maxDepth + 1);
        std::size_t offset = 0;
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(data.data()),
                                                        data.size(), offset, nullptr, nullptr, unpackLimit);
        // Trailing bytes mean a framing fault, not a second message.
        if (offset != data.size()) return std::nullopt;
        return Convert(handle.get(), limits, 0);
    } catch (const std::exception&) {
        // Truncated input and exceeded limits arrive as msgpack exceptions and end here as none.
        return std::nullopt;
    }
}

// The code counts as an element, so under the default limit of 4096 a packet carries at most 4095
// arguments.
std::optional<Packet> Decode(const Bytes& data, const Limits& limits) {
    auto value = DecodeVariant(data, limits);
    if (!value) return std::nullopt;
    const VariantArray* items = value->TryGet<VariantArray>();
    if (!items || items->empty()) return std::nullopt;
    const std::int32_t* code = (*items)[0].TryGet<std::int32_t>();
    // Encode writes the code as one byte, hence the upper bound. The test does not ask whether Msg
    // names the number, so callers must expect unknown codes.
    if (!code || *code < 1 || *code > 255) return std::nullopt;
    Packet packet;
    packet.type = static_cast<Msg>(*code);
    packet.args.assign(items->begin() + 1, items->end());
    return packet;
}

// For Int and String, the arguments Int, String, Bool pass, while Int alone fails on size before
// anything is indexed. Types are compared exactly: an Int does not pass for a Float.
bool HasShape(const VariantArray& args, std::initializer_list<VariantType> types) {
    if (args.size() < types.size()) return false;
    std::size_t i = 0;
    for (VariantType type : types) {
        if (args[i++].Type() != type) return false;
    }
    return true;
}

}  // namespace skirmish::platform::wire

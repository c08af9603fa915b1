/*
 * Checks the wire format in both directions, for single values through EncodeVariant and
 * DecodeVariant and for whole packets through Encode and Decode. A packet is an array that starts
 * with its message code, followed by the arguments. Valid input must come back equal, and
 * malformed input must give an empty result. Pack writes raw msgpack for the inputs that a Variant
 * cannot express.
 */
#include "platform/net/WireCodec.h"

#include <gtest/gtest.h>

#include <msgpack.hpp>

namespace skirmish::platform {
namespace {

using wire::Decode;
using wire::DecodeVariant;
using wire::Encode;
using wire::EncodeVariant;

TEST(WireCodec, EveryVariantKindSurvivesTheRoundTrip) {
    // The values sit at the edges: both ends of the 32-bit range, an empty string, and arrays and
    // maps inside others. The lowest int is written as a subtraction because 2147483648 itself
    // does not fit an int.
    const std::vector<Variant> cases = {
        Variant(),
        Variant(true),
        Variant(std::int32_t{-2147483647 - 1}),
        Variant(std::int32_t{2147483647}),
        Variant(0.25f),
        Variant("Delta"),
        Variant(std::string()),
        Variant(glm::vec3(1.5f, -2.0f, 3.25f)),
        Variant(glm::quat(0.5f, 0.1f, 0.2f, 0.3f)),
        Variant(Bytes{0, 255, 7}),
        Variant(VariantArray{1, "two", VariantArray{3.0f}}),
        Variant(VariantMap{{"Kills", 3}, {"Team", "Recon"}, {"Nested", VariantMap{{"x", false}}}}),
    };
    for (const Variant& value : cases) {
        auto decoded = DecodeVariant(EncodeVariant(value));
        ASSERT_TRUE(decoded.has_value()) << value.ToString();
        EXPECT_EQ(*decoded, value) << value.ToString();
        // The kind is compared as well, so the test does not depend on how strictly equality
        // treats values of different kinds.
        EXPECT_EQ(decoded->Type(), value.Type()) << value.ToString();
    }
}

TEST(WireCodec, APacketKeepsItsCodeAndArguments) {
    auto packet = Decode(Encode(wire::Msg::Rpc, {7, "SyncDamage", 0, 0, VariantArray{12.5f}}));
    ASSERT_TRUE(packet.has_value());
    EXPECT_EQ(packet->type, wire::Msg::Rpc);
    // The message code is not among the arguments. The test stops here on a wrong count, because
    // the next line indexes into them.
    ASSERT_EQ(packet->args.size(), 5u);
    EXPECT_EQ(packet->args[1], Variant("SyncDamage"));
}

Bytes Pack(const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    write(packer);
    // The bytes are copied out, since the buffer frees its memory when the function returns.
    return Bytes(reinterpret_cast<const std::uint8_t*>(buffer.data()),
                 reinterpret_cast<const std::uint8_t*>(buffer.data()) + buffer.size());
}

TEST(WireCodec, MalformedInputIsRefusedNotTrusted) {
    Bytes deep;
    for (int i = 0; i < 40; ++i) deep.push_back(0x91);  // arrays of one, nested 40 deep
    // A nil in the innermost array completes the value, so depth is the only thing wrong with it.
    deep.push_back(0xc0);
    Bytes truncated = Encode(wire::Msg::Hello, {"1.0", "eu", "Nick", "id"});
    // In msgpack's short form the text "id" takes three bytes, so the array header now promises
    // one element more than follows.
    truncated.resize(truncated.size() - 3);
    Bytes trailing = Encode(wire::Msg::Welcome, {});
    // 0x01 is a complete value in itself; it is refused because nothing may follow the first one.
    trailing.push_back(0x01);
    // Two cases carry huge lengths in their headers: a string of 4294967295 bytes with one byte
    // present, and an array of 2147483647 elements with none. The decoder has to hold such claims
    // against the data it really has.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"reserved byte", {0xc1}},
        {"truncated", truncated},
        {"trailing bytes", trailing},
        {"too deep", deep},
        {"string longer than the data", {0xdb, 0xff, 0xff, 0xff, 0xff, 'a'}},
        {"array count larger than the data", {0xdd, 0x7f, 0xff, 0xff, 0xff}},
        {"64-bit integer", Pack([](auto& p) { p.pack(std::int64_t{1} << 40); })},
        {"vector of the wrong size", Pack([](auto& p) {
             // Four bytes cannot hold the three floats of a vector.
             p.pack_ext(4, 1);
             p.pack_ext_body("abcd", 4);
         })},
        {"unknown extension", Pack([](auto& p) {
             // Twelve bytes would be the right size for three floats, so the refusal must come
             // from the type number 9.
             p.pack_ext(12, 9);
             p.pack_ext_body("abcdefghijkl", 12);
         })},
        {"map with an integer key", Pack([](auto& p) {
             p.pack_map(1);
             p.pack(1);
             p.pack(2);
         })},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(DecodeVariant(bytes).has_value()) << name;

    // These are well-formed values that DecodeVariant can read; Decode must still refuse them
    // because they do not make a packet.
    const std::vector<std::pair<const char*, Bytes>> notPackets = {
        {"not an array", EncodeVariant(Variant(5))},
        {"empty array", EncodeVariant(Variant(VariantArray{}))},
        {"code is text", EncodeVariant(Variant(VariantArray{"Hello"}))},
        {"code out of range", EncodeVariant(Variant(VariantArray{300}))},
    };
    for (const auto& [name, bytes] : notPackets) EXPECT_FALSE(Decode(bytes).has_value()) << name;
}

TEST(WireCodec, ShapesCheckTypesInOrderAndAllowMoreArguments) {
    const VariantArray args{1, "x", 2.0f};
    EXPECT_TRUE(wire::HasShape(args, {VariantType::Int, VariantType::String}));
    // The shape is matched from the first argument on: three arguments satisfy a shape of two, but
    // not a shape of four.
    EXPECT_FALSE(wire::HasShape(args, {VariantType::String}));
    EXPECT_FALSE(
        wire::HasShape(args, {VariantType::Int, VariantType::String, VariantType::Float, VariantType::Int}));
}

}  // namespace
}  // namespace skirmish::platform

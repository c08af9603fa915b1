// The relay's per-tick datagram, and the look at incoming datagrams that finds a message over
// the size limit before ENet stalls on it.
#include "platform/net/DatagramBatch.h"
#include "platform/net/EnetSupport.h"
#include "platform/net/WireCodec.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>

namespace skirmish::platform {
namespace {

// The sequence number tells messages apart and the payload sets their size. Equal arguments encode
// to equal bytes, so a test can rebuild a message to compare it.
Bytes Update(int sequence, std::size_t payload = 24) {
    return wire::Encode(wire::Msg::StreamIn, {2, 2001, sequence, VariantArray{Bytes(payload, 7)}});
}

TEST(DatagramBatch, CarriesItsMessagesWholeAndInOrder) {
    DatagramBatch batch;
    EXPECT_TRUE(batch.Take().empty()) << "nothing gathered, nothing to send";

    ASSERT_TRUE(batch.Add(Update(1)));
    // Take also resets the batch, so the same object is used again below. A single message is not
    // wrapped in a Batch.
    EXPECT_EQ(batch.Take(), Update(1)) << "a lone message goes as it is";
    EXPECT_TRUE(batch.Empty());

    // Enough entries for the long array header, and one entry past 255 bytes.
    std::vector<Bytes> sent;
    for (int i = 0; i < 20; ++i) sent.push_back(Update(i, i == 5 ? 300 : 24));
    for (const Bytes& message : sent) ASSERT_TRUE(batch.Add(message));
    const Bytes datagram = batch.Take();
    EXPECT_LE(datagram.size(), DatagramBatch::kMaxBytes);
    // Unpacks the datagram as a receiver would. Comparing the whole list checks the order, the
    // number and the bytes of the entries together.
    auto packet = wire::Decode(datagram);
    ASSERT_TRUE(packet);
    ASSERT_EQ(packet->type, wire::Msg::Batch);
    auto entries = BatchEntries(packet->args);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, sent);
}

TEST(DatagramBatch, NeverGrowsPastOneUnfragmentedDatagram) {
    DatagramBatch batch;
    int added = 0;
    while (batch.Add(Update(added))) ++added;
    // The loop ended when Add refused a message. The refusal must leave the batch as it was, so
    // Count equals the messages accepted and the datagram stays within the limit.
    EXPECT_GT(added, 15) << "a room's tick of updates fits in one";
    EXPECT_EQ(batch.Count(), static_cast<std::size_t>(added));
    EXPECT_LE(batch.Take().size(), DatagramBatch::kMaxBytes);

    // The batch was emptied by Take just before, so this refusal is due to the message's own size
    // and not to a lack of room.
    const Bytes voice = Update(0, 1500);
    EXPECT_FALSE(DatagramBatch::Batchable(voice)) << "a large message travels alone";
    EXPECT_FALSE(batch.Add(voice));
    EXPECT_TRUE(batch.Empty());
}

// A datagram as an ENet peer sends it: header, then commands with their payloads.
class Datagram {
public:
    // The first two bytes hold the peer id, 5, together with the flags. The sent time follows if
    // its flag is set, so the header is 4 bytes or 2, and a reader must check the flag to find the
    // first command.
    explicit Datagram(bool sentTime = true) {
        Put16(static_cast<std::uint16_t>(5 | (sentTime ? ENET_PROTOCOL_HEADER_FLAG_SENT_TIME : 0)));
        if (sentTime) Put16(1234);
    }
    // Takes 6 bytes plus the payload. The length field is what lets a reader step over it to the
    // next command.
    Datagram& Reliable(std::uint16_t payload) {
        Command(ENET_PROTOCOL_COMMAND_SEND_RELIABLE);
        Put16(payload);
        m_bytes.insert(m_bytes.end(), payload, 0);
        return *this;
    }
    // Takes 24 bytes plus the payload. The total is the size of the whole message, so the first
    // fragment alone shows how large it will become.
    Datagram& Fragment(std::uint8_t command, std::uint32_t total, std::uint16_t payload) {
        Command(command);
        Put16(0);  // start sequence number
        Put16(payload);
        Put32(total / 1000 + 1);  // fragment count
        Put32(0);                 // fragment number
        Put32(total);
        Put32(0);  // offset
        m_bytes.insert(m_bytes.end(), payload, 0);
        return *this;
    }
    const Bytes& bytes() const { return m_bytes; }

private:
    void Command(std::uint8_t command) {
        // The flag shares a byte with the command number, so a reader has to mask it off before
        // comparing.
        m_bytes.push_back(command | ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
        m_bytes.push_back(0);  // channel
        Put16(1);              // reliable sequence number
    }
    // ENet sends numbers in network order, high byte first: 0x0102 goes out as 01 02.
    void Put16(std::uint16_t v) {
        m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        m_bytes.push_back(static_cast<std::uint8_t>(v));
    }
    void Put32(std::uint32_t v) {
        Put16(static_cast<std::uint16_t>(v >> 16));
        Put16(static_cast<std::uint16_t>(v));
    }
    Bytes m_bytes;
};

TEST(OversizedMessage, FoundFromTheFirstFragmentWhereverItSits) {
    constexpr std::size_t kLimit = 32 * 1024;
    struct Case {
        const char* name;
        Bytes datagram;
        std::optional<std::uint32_t> found;
    };
    // An empty third member means that nothing should be found. The limit itself is allowed: 32768
    // passes and 32769 is reported.
    const std::vector<Case> cases = {
        {"one byte over", Datagram().Fragment(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, kLimit + 1, 1000).bytes(),
         kLimit + 1},
        {"at the limit", Datagram().Fragment(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, kLimit, 1000).bytes(), {}},
        {"after a reliable message",
         Datagram().Reliable(40).Fragment(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, 1 << 20, 500).bytes(),
         1u << 20},
        {"unreliable fragments",
         Datagram(false).Fragment(ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT, 50000, 200).bytes(),
         50000u},
        {"no fragment", Datagram().Reliable(100).Reliable(7).bytes(), {}},
        // A length that runs past the end hides what follows rather than reading past it.
        {"truncated",
         [] {
             Bytes cut =
                 Datagram().Reliable(40).Fragment(ENET_PROTOCOL_COMMAND_SEND_FRAGMENT, 1 << 20, 8).bytes();
             // The full datagram is 4 + 46 + 32 = 82 bytes, so 42 remain. The reliable message
             // claims to run up to byte 50, past the end, and the fragment after it is cut away.
             cut.resize(cut.size() - 40);
             return cut;
         }(),
         {}},
        {"empty", Bytes{}, {}},
    };
    for (const Case& c : cases) {
        auto found = FindOversizedMessage(c.datagram.data(), c.datagram.size(), kLimit);
        // Stops the test on a mismatch, so once found is set the expected value below is there to
        // be read.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->bytes, *c.found) << c.name;
            EXPECT_EQ(found->peerId, 5) << c.name;
        }
    }
}

}  // namespace
}  // namespace skirmish::platform

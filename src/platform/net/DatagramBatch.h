#pragma once
// Small unreliable messages due to one peer, gathered into one datagram per relay tick. The
// kernel's send path costs far more per datagram than per byte, so one datagram carrying a
// room's fifteen stream updates is what lets one relay thread serve thousands of players.
#include "platform/core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace skirmish::platform {

class DatagramBatch {
public:
    // Stays below ENet's fragment size at its default MTU (1400 less headers): a fragmented
    // unreliable packet is lost whole when any fragment is, and ENet would send it reliably.
    static constexpr std::size_t kMaxBytes = 1200;

    // Whether a message can travel in a batch at all; larger ones go alone.
    static bool Batchable(const Bytes& message);
    // False, and nothing added, when the message does not fit beside what is gathered.
    bool Add(const Bytes& message);
    bool Empty() const { return m_count == 0; }
    std::size_t Count() const { return m_count; }
    // The datagram to send: a lone message as it is, several as one Batch message. Leaves the
    // batch empty.
    Bytes Take();

private:
    Bytes m_entries;  // each message as a MessagePack bin
    std::size_t m_count = 0;
};

// The messages a Batch message carries, each still encoded; none when an entry is not bytes.
std::optional<std::vector<Bytes>> BatchEntries(const VariantArray& args);

}  // namespace skirmish::platform

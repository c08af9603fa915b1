/*
 * Gathers messages as MessagePack bin entries and wraps them, on Take, in an array that starts
 * with the Batch code. Entries are encoded as they are added, so Take only puts the array header
 * and code in front. The size check always allows for the largest header, whatever the final
 * count.
 */
#include "platform/net/DatagramBatch.h"

#include "platform/net/Protocol.h"

namespace skirmish::platform {
namespace {

// Array header (up to 3 bytes) and the message code, in front of the entries.
constexpr std::size_t kHeaderBytes = 4;

// Must match what AppendBinHeader writes, as the size limit is worked out from it.
std::size_t BinHeaderBytes(std::size_t size) {
    return size < 256 ? 2 : 3;
}

void AppendBinHeader(Bytes& out, std::size_t size) {
    if (size < 256) {
        out.push_back(0xc4);
        out.push_back(static_cast<std::uint8_t>(size));
    } else {
        out.push_back(0xc5);
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        out.push_back(static_cast<std::uint8_t>(size));
    }
}

}  // namespace

// Same sum as Add makes for an empty batch, so a message that passes fits one. The largest has
// 1193 bytes: 4 + 3 + 1193 = 1200.
bool DatagramBatch::Batchable(const Bytes& message) {
    return kHeaderBytes + BinHeaderBytes(message.size()) + message.size() <= kMaxBytes;
}

bool DatagramBatch::Add(const Bytes& message) {
    const std::size_t entry = BinHeaderBytes(message.size()) + message.size();
    if (kHeaderBytes + m_entries.size() + entry > kMaxBytes) return false;
    AppendBinHeader(m_entries, message.size());
    m_entries.insert(m_entries.end(), message.begin(), message.end());
    ++m_count;
    return true;
}

Bytes DatagramBatch::Take() {
    Bytes out;
    if (m_count == 1) {
        // A lone message needs no wrapper: skip its bin header.
        const std::size_t skip = m_entries.front() == 0xc4 ? 2 : 3;
        out.assign(m_entries.begin() + static_cast<std::ptrdiff_t>(skip), m_entries.end());
    } else if (m_count > 1) {
        out.reserve(kHeaderBytes + m_entries.size());
        // The message code is an element too: two messages make an array of three, header 0x93.
        // From fifteen messages on, the count needs the three-byte header.
        const std::size_t elements = m_count + 1;
        if (elements < 16) {
            out.push_back(static_cast<std::uint8_t>(0x90 | elements));
        } else {
            out.push_back(0xdc);
            out.push_back(static_cast<std::uint8_t>(elements >> 8));
            out.push_back(static_cast<std::uint8_t>(elements));
        }
        out.push_back(static_cast<std::uint8_t>(wire::Msg::Batch));
        out.insert(out.end(), m_entries.begin(), m_entries.end());
    }
    m_entries.clear();
    m_count = 0;
    return out;
}

// One entry that is not bytes rejects the whole batch. No arguments give an empty list, not none.
std::optional<std::vector<Bytes>> BatchEntries(const VariantArray& args) {
    std::vector<Bytes> entries;
    entries.reserve(args.size());
    for (const Variant& arg : args) {
        const Bytes* entry = arg.TryGet<Bytes>();
        if (!entry) return std::nullopt;
        entries.push_back(*entry);
    }
    return entries;
}

}  // namespace skirmish::platform

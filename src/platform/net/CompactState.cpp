/*
 * Packs a player's state into a bit stream without field tags, so encoder and decoder must agree
 * on field order, widths and map bounds. Positions take as many bits per axis as the bounds need,
 * and rotations drop their largest component. A near head and a common weapon id take short forms,
 * each marked in the stream. With the default bounds and both short forms a state is 189 bits, or
 * 24 bytes. Decoding gives none for input that is too short or a whole byte too long.
 */
#include "platform/net/CompactState.h"

#include <algorithm>
#include <cmath>

namespace skirmish::platform {
namespace {

constexpr int kQuatBits = 10;
constexpr int kHeadOffsetBits = 10;  // +-5.12 m at 1 cm
constexpr int kVelocityBits = 11;    // +-20.48 m/s at 2 cm/s
constexpr int kWeaponBits = 6;
// The highest 6-bit value, 63, announces a full 32-bit weapon id, which leaves 0 to 62 for short
// ids.
constexpr std::uint32_t kWeaponEscape = (1u << kWeaponBits) - 1;
constexpr float kSmallestThreeRange = 0.70710678f;  // no other component exceeds 1/sqrt(2)

// Fills each byte from its lowest bit up. Writing 5 in three bits and then 1 in one bit gives 1101
// in binary, 0x0D.
class BitWriter {
public:
    void Write(std::uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            // A new byte starts only when a bit needs it, so the unused high bits of the last one
            // stay zero.
            if (m_used == 0) m_bytes.push_back(0);
            if ((value >> i) & 1u) m_bytes.back() |= static_cast<std::uint8_t>(1u << m_used);
            m_used = (m_used + 1) % 8;
        }
    }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
    int m_used = 0;
};

// Takes bits in BitWriter's order. It keeps a reference, so the bytes must outlive the reader.
class BitReader {
public:
    explicit BitReader(const Bytes& bytes) : m_bytes(bytes) {}
    std::optional<std::uint32_t> Read(int bits) {
        // Checked before any bit is taken: a read that does not fit gives none and leaves the
        // position alone.
        if (m_at + static_cast<std::size_t>(bits) > m_bytes.size() * 8) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_at) {
            if ((m_bytes[m_at / 8] >> (m_at % 8)) & 1u) value |= 1u << i;
        }
        return value;
    }
    // Trailing bits of the last byte are padding; a whole byte more is a framing fault.
    bool AtEnd() const { return (m_bytes.size() * 8 - m_at) < 8; }

private:
    const Bytes& m_bytes;
    std::size_t m_at = 0;
};

// Finds the smallest width whose top value covers the range. The default x range of 655.34 m needs
// 65534 steps and gets 16 bits (top 65535); the 256 m of y need 25600 and get 15. At 24 bits it
// stops, and QuantiseRange then holds larger values at the top step.
int BitsFor(float range, float step) {
    const double steps = std::ceil(std::max(0.0f, range) / step);
    int bits = 1;
    while (bits < 24 && std::ldexp(1.0, bits) - 1.0 < steps) ++bits;
    return bits;
}

std::uint32_t QuantiseRange(float value, float min, float max, int bits) {
    const double top = std::ldexp(1.0, bits) - 1.0;
    const double clamped =
        std::clamp(static_cast<double>(value), static_cast<double>(min), static_cast<double>(max));
    // Counts steps from the lower bound: a y of 1 above a minimum of -64 is 65 m, so 6500.
    const double steps = std::round((clamped - min) / kPositionStep);
    return static_cast<std::uint32_t>(std::clamp(steps, 0.0, top));
}

float Dequantise(std::uint32_t q, float min) {
    return static_cast<float>(min + q * static_cast<double>(kPositionStep));
}

// A signed value in `bits` bits around zero, in steps of `step`; none when it does not fit.
std::optional<std::uint32_t> QuantiseSigned(float value, float step, int bits, bool clamp) {
    // The lower half of the codes is negative. Ten bits hold -512 to 511 steps, so an offset of
    // 1.23 m is step 123 and travels as 635.
    const long half = 1L << (bits - 1);
    long q = std::lround(value / step);
    if (q < -half || q > half - 1) {
        if (!clamp) return std::nullopt;
        // Velocity saturates here, at -20.48 or 20.46 m/s per axis, while a head offset that does
        // not fit is refused above.
        q = std::clamp(q, -half, half - 1);
    }
    return static_cast<std::uint32_t>(q + half);
}

float DequantiseSigned(std::uint32_t q, float step, int bits) {
    return static_cast<float>(static_cast<long>(q) - (1L << (bits - 1))) * step;
}

void WritePosition(BitWriter& out, const glm::vec3& p, const MapBounds& b) {
    for (int axis = 0; axis < 3; ++axis) {
        const int bits = BitsFor(b.max[axis] - b.min[axis], kPositionStep);
        out.Write(QuantiseRange(p[axis], b.min[axis], b.max[axis], bits), bits);
    }
}

std::optional<glm::vec3> ReadPosition(BitReader& in, const MapBounds& b) {
    glm::vec3 p;
    for (int axis = 0; axis < 3; ++axis) {
        auto q = in.Read(BitsFor(b.max[axis] - b.min[axis], kPositionStep));
        if (!q) return std::nullopt;
        // The top code can lie a little past the upper bound, since the bit width is rounded up.
        p[axis] = std::min(Dequantise(*q, b.min[axis]), b.max[axis]);
    }
    return p;
}

void WriteQuaternion(BitWriter& out, glm::quat q) {
    const float length = glm::length(q);
    // A zero-length or NaN rotation becomes the identity, as it cannot be normalised.
    q = length > 1e-6f ? q / length : glm::quat(1, 0, 0, 0);
    const float c[4] = {q.x, q.y, q.z, q.w};
    int largest = 0;
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
    }
    // q and -q are one rotation: make the dropped component positive.
    const float sign = c[largest] < 0.0f ? -1.0f : 1.0f;
    out.Write(static_cast<std::uint32_t>(largest), 2);
    const double top = std::ldexp(1.0, kQuatBits) - 1.0;
    for (int i = 0; i < 4; ++i) {
        if (i == largest) continue;
        // Maps -0.7071..0.7071 onto 0..1 and then onto 0..1023. A zero component gives 511.5,
        // rounds to 512 and comes back as about 0.0007.
        const double unit = (sign * c[i] + kSmallestThreeRange) / (2.0 * kSmallestThreeRange);
        out.Write(static_cast<std::uint32_t>(std::clamp(std::round(unit * top), 0.0, top)), kQuatBits);
    }
}

// Rebuilds the dropped component from the unit length; WriteQuaternion made it positive, so the
// positive root is right.
std::optional<glm::quat> ReadQuaternion(BitReader& in) {
    auto largest = in.Read(2);
    if (!largest) return std::nullopt;
    const double top = std::ldexp(1.0, kQuatBits) - 1.0;
    float c[4];
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (i == static_cast<int>(*largest)) continue;
        auto q = in.Read(kQuatBits);
        if (!q) return std::nullopt;
        c[i] = static_cast<float>(*q / top * 2.0 * kSmallestThreeRange - kSmallestThreeRange);
        sum += c[i] * c[i];
    }
    // Rounding or odd input can push the three squares past 1; the root is then taken of 0, and
    // normalising restores unit length.
    c[*largest] = std::sqrt(std::max(0.0f, 1.0f - sum));
    return glm::normalize(glm::quat(c[3], c[0], c[1], c[2]));
}

}  // namespace

std::optional<Bytes> EncodePlayerState(const PlayerStreamState& s, const MapBounds& bounds) {
    // State has 3 bits and fpState 4. A larger value would lose its high bits unnoticed, so there
    // is no compact form for it.
    if (s.state < 0 || s.state > 7 || s.fpState < 0 || s.fpState > 15) return std::nullopt;
    BitWriter out;
    WritePosition(out, s.position, bounds);
    WriteQuaternion(out, s.rotation);
    std::optional<std::uint32_t> offset[3];
    bool near = true;
    // Stops at the first axis that does not fit, as one is enough to send the head as an absolute
    // position.
    for (int axis = 0; axis < 3 && near; ++axis) {
        offset[axis] =
            QuantiseSigned(s.headPosition[axis] - s.position[axis], kPositionStep, kHeadOffsetBits, false);
        near = offset[axis].has_value();
    }
    out.Write(near ? 0 : 1, 1);
    if (near) {
        for (const auto& q : offset) out.Write(*q, kHeadOffsetBits);
    } else {
        WritePosition(out, s.headPosition, bounds);
    }
    WriteQuaternion(out, s.headRotation);
    out.Write(static_cast<std::uint32_t>(s.state), 3);
    out.Write(s.grounded ? 1 : 0, 1);
    out.Write(static_cast<std::uint32_t>(s.fpState), 4);
    // Shifted by one so that -1 becomes 0; 61 becomes 62, the last short code, and 62 would meet
    // the escape value. The 64-bit sum keeps the largest id from overflowing.
    const std::int64_t shortWeapon = static_cast<std::int64_t>(s.weaponId) + 1;
    if (shortWeapon >= 0 && shortWeapon < kWeaponEscape) {
        out.Write(static_cast<std::uint32_t>(shortWeapon), kWeaponBits);
    } else {
        out.Write(kWeaponEscape, kWeaponBits);
        out.Write(static_cast<std::uint32_t>(s.weaponId), 32);
    }
    for (int axis = 0; axis < 3; ++axis)
        out.Write(*QuantiseSigned(s.velocity[axis], kVelocityStep, kVelocityBits, true), kVelocityBits);
    return out.Take();
}

std::optional<PlayerStreamState> DecodePlayerState(const Bytes& bytes, const MapBounds& bounds) {
    BitReader in(bytes);
    PlayerStreamState s;
    auto position = ReadPosition(in, bounds);
    // Each read runs only if the one before it succeeded, so one check of the flag covers all
    // three.
    auto rotation = position ? ReadQuaternion(in) : std::nullopt;
    auto far = rotation ? in.Read(1) : std::nullopt;
    if (!far) return std::nullopt;
    s.position = *position;
    s.rotation = *rotation;
    if (*far) {
        auto head = ReadPosition(in, bounds);
        if (!head) return std::nullopt;
        s.headPosition = *head;
    } else {
        for (int axis = 0; axis < 3; ++axis) {
            auto q = in.Read(kHeadOffsetBits);
            if (!q) return std::nullopt;
            // The offset is added to the decoded body position, so a body clamped to the bounds
            // takes its near head along.
            s.headPosition[axis] = s.position[axis] + DequantiseSigned(*q, kPositionStep, kHeadOffsetBits);
        }
    }
    auto headRotation = ReadQuaternion(in);
    auto state = in.Read(3);
    auto grounded = in.Read(1);
    auto fpState = in.Read(4);
    auto weapon = in.Read(kWeaponBits);
    // One check for the whole group: a field cut short rejects the state even if a smaller one
    // after it could still be read.
    if (!headRotation || !state || !grounded || !fpState || !weapon) return std::nullopt;
    s.headRotation = *headRotation;
    s.state = static_cast<std::int32_t>(*state);
    s.grounded = *grounded != 0;
    s.fpState = static_cast<std::int32_t>(*fpState);
    if (*weapon == kWeaponEscape) {
        auto full = in.Read(32);
        if (!full) return std::nullopt;
        s.weaponId = static_cast<std::int32_t>(*full);
    } else {
        s.weaponId = static_cast<std::int32_t>(*weapon) - 1;
    }
    for (int axis = 0; axis < 3; ++axis) {
        auto q = in.Read(kVelocityBits);
        if (!q) return std::nullopt;
        s.velocity[axis] = DequantiseSigned(*q, kVelocityStep, kVelocityBits);
    }
    // Bytes left over mean that the sender used another layout or other bounds.
    if (!in.AtEnd()) return std::nullopt;
    return s;
}

}  // namespace skirmish::platform

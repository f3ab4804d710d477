#include "refresh_point.h"

#include <vector>

namespace murtesk::video {

namespace {

constexpr int kIdrSlice = 5;
constexpr int kSei = 6;
constexpr int kRecoveryPoint = 6;  // the SEI payload type

// Exp-Golomb reading of an RBSP (emulation prevention bytes taken out).
class Bits {
public:
    explicit Bits(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // ue(v); -1 when the bits run out or the code is longer than 31 bits.
    long Unsigned() {
        int zeros = 0;
        for (;;) {
            const int bit = Next();
            if (bit < 0 || zeros > 31) return -1;
            if (bit) break;
            ++zeros;
        }
        long value = 0;
        for (int i = 0; i < zeros; ++i) {
            const int bit = Next();
            if (bit < 0) return -1;
            value = value << 1 | bit;
        }
        return (1L << zeros) - 1 + value;
    }

private:
    int Next() {
        if (at_ >= bytes_.size() * 8) return -1;
        const int bit = bytes_[at_ / 8] >> (7 - at_ % 8) & 1;
        ++at_;
        return bit;
    }
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The NAL unit's bytes after its header, without the emulation prevention bytes (0x03 after two zero bytes).
std::vector<std::uint8_t> Rbsp(const std::uint8_t* nal, std::size_t size) {
    std::vector<std::uint8_t> rbsp;
    rbsp.reserve(size);
    int zeros = 0;
    for (std::size_t i = 1; i < size; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    return rbsp;
}

// The recovery_frame_cnt of the SEI NAL unit's recovery point message; -1 when it has none.
long RecoveryCount(const std::uint8_t* nal, std::size_t size) {
    const std::vector<std::uint8_t> rbsp = Rbsp(nal, size);
    std::size_t at = 0;
    // Each message: its type and size as runs of 0xFF plus a last byte, then its payload.
    auto number = [&]() -> long {
        long value = 0;
        while (at < rbsp.size() && rbsp[at] == 0xFF) value += rbsp[at++];
        if (at >= rbsp.size()) return -1;
        return value + rbsp[at++];
    };
    while (at < rbsp.size() && rbsp[at] != 0x80) {  // 0x80: the RBSP's trailing bits
        const long type = number();
        const long payload = number();
        if (type < 0 || payload < 0 || at + static_cast<std::size_t>(payload) > rbsp.size()) return -1;
        if (type == kRecoveryPoint)
            return Bits(std::vector<std::uint8_t>(rbsp.begin() + at, rbsp.begin() + at + payload)).Unsigned();
        at += static_cast<std::size_t>(payload);
    }
    return -1;
}

// What the NAL units say: an IDR slice, a recovery point of count 0, or one of a later count.
struct Said {
    bool idr = false;
    bool whole = false;
    bool later = false;
};

void Look(const std::uint8_t* nal, std::size_t size, Said& said) {
    if (size == 0) return;
    const int type = nal[0] & 0x1F;
    if (type == kIdrSlice) said.idr = true;
    if (type != kSei) return;
    const long count = RecoveryCount(nal, size);
    if (count == 0) said.whole = true;
    if (count > 0) said.later = true;
}

}  // namespace

bool MayStartRefresh(const std::uint8_t* data, std::size_t size, const std::uint8_t* extradata,
                     std::size_t extradataSize) {
    Said said;
    if (extradataSize >= 5 && extradata[0] == 1) {
        // avcC: each NAL unit prefixed by its length in 1, 2 or 4 bytes.
        const std::size_t prefix = (extradata[4] & 3) + 1u;
        for (std::size_t at = 0; at + prefix <= size;) {
            std::size_t length = 0;
            for (std::size_t i = 0; i < prefix; ++i) length = length << 8 | data[at + i];
            at += prefix;
            if (length > size - at) break;
            Look(data + at, length, said);
            at += length;
        }
    } else {
        // Annex B: units between start codes (0x000001, also after a zero byte).
        std::size_t start = size;
        for (std::size_t i = 0; i + 2 < size; ++i) {
            if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
            if (start < size) {
                std::size_t end = i;
                while (end > start && data[end - 1] == 0) --end;
                Look(data + start, end - start, said);
            }
            start = i + 3;
            i += 2;
        }
        if (start < size) Look(data + start, size - start, said);
    }
    return !said.idr && (said.later || !said.whole);
}

}  // namespace murtesk::video

/*
 * Packs and unpacks bytes as literal runs and references back into the data already seen. Compress
 * looks up each three-byte start in a hash table, writes the waiting literals through
 * FlushLiterals, then the reference. Decompress replays the same instructions and checks every
 * length before it copies.
 */
#include "io/LzfCodec.h"

#include <algorithm>

namespace zamo::LzfCodec {
namespace {

constexpr size_t MaxLiteral = 32;
constexpr size_t MaxDistance = 8191;
// The long form keeps match - 9 in one byte, so 264 gives its largest value, 255. MaxDistance
// likewise fits the 13 bits kept for distance - 1.
constexpr size_t MaxMatch = 264;

// A control byte below 32 means run - 1 literals follow, so longer stretches are split: 70 bytes
// go out as runs of 32, 32 and 6.
void FlushLiterals(std::vector<uint8_t>& out, std::span<const uint8_t> data, size_t from, size_t to) {
    while (from < to) {
        const size_t run = std::min(MaxLiteral, to - from);
        out.push_back(static_cast<uint8_t>(run - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                   data.begin() + static_cast<std::ptrdiff_t>(from + run));
        from += run;
    }
}

}  // namespace

std::vector<uint8_t> Compress(std::span<const uint8_t> data) {
    const size_t len = data.size();
    std::vector<uint8_t> out;
    if (len == 0) return out;
    out.reserve(len + len / 20 + 32);
    std::vector<int32_t> table(65536, -1);
    // First input byte not yet covered by an instruction; everything from here to i goes out as
    // literals.
    size_t pending = 0;
    size_t i = 0;
    while (i + 2 < len) {
        const uint32_t h =
            ((data[i] * 0x9E3779B1u) ^ (data[i + 1] * 0x85EBCA77u) ^ static_cast<uint32_t>(data[i + 2])) & 0xFFFFu;
        const int32_t candidate = table[h];
        table[h] = static_cast<int32_t>(i);
        // Different triples can share a hash slot, so the three bytes are compared before the
        // candidate counts.
        const bool usable = candidate >= 0 && static_cast<size_t>(candidate) < i &&
                            i - static_cast<size_t>(candidate) <= MaxDistance &&
                            static_cast<size_t>(candidate) + 2 < len &&
                            std::equal(data.begin() + candidate, data.begin() + candidate + 3,
                                       data.begin() + static_cast<std::ptrdiff_t>(i));
        if (!usable) {
            ++i;
            continue;
        }
        const size_t p = static_cast<size_t>(candidate);
        size_t match = 3;
        const size_t limit = std::min(len - i, MaxMatch);
        while (match < limit && data[p + match] == data[i + match]) ++match;
        FlushLiterals(out, data, pending, i);
        const size_t distance = i - p - 1;
        const size_t m = match - 2;
        // A match of 5 at distance 300 gives m = 3 and a stored distance of 299, written as 97 and
        // 43.
        if (m < 7) {
            out.push_back(static_cast<uint8_t>((m << 5) | (distance >> 8)));
        } else {
            out.push_back(static_cast<uint8_t>(0xE0 | (distance >> 8)));
            out.push_back(static_cast<uint8_t>(m - 7));
        }
        out.push_back(static_cast<uint8_t>(distance & 0xFF));
        i += match;
        pending = i;
    }
    FlushLiterals(out, data, pending, len);
    return out;
}

size_t Decompress(std::span<const uint8_t> source, std::span<uint8_t> destination) {
    size_t in = 0;
    size_t out = 0;
    while (in < source.size()) {
        const uint8_t control = source[in++];
        if (control < 32) {
            const size_t run = static_cast<size_t>(control) + 1;
            if (run > source.size() - in || run > destination.size() - out) break;
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(in), run,
                        destination.begin() + static_cast<std::ptrdiff_t>(out));
            in += run;
            out += run;
            continue;
        }
        // Length 7 announces an extra length byte, which comes before the low distance byte, as
        // Compress writes it.
        size_t length = control >> 5;
        if (length == 7) {
            if (in >= source.size()) break;
            length += source[in++];
        }
        if (in >= source.size()) break;
        const size_t distance = ((static_cast<size_t>(control) & 31) << 8) + source[in++] + 1;
        length += 2;
        if (distance > out || length > destination.size() - out) break;
        // One byte at a time: an overlapping reference repeats its pattern.
        for (size_t k = 0; k < length; ++k, ++out) destination[out] = destination[out - distance];
    }
    return out;
}

}  // namespace zamo::LzfCodec

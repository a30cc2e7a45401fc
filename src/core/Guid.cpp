#include "core/Guid.h"

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>

#include "core/SystemRandom.h"

namespace zamo {
namespace {

// Bumped in a forked child, whose pool then holds its parent's bytes.
std::atomic<uint64_t> g_forks{0};

void CountFork() { g_forks.fetch_add(1, std::memory_order_relaxed); }

// The kernel's random bytes, read a kilobyte at a time and handed out
// sixteen at a time: a scene gives every node it parses an id, and a read
// from the kernel for each was most of the cost of parsing a small file. A
// forked child reads afresh before its first id, so it never repeats its
// parent's.
struct GuidBytes {
    std::array<uint8_t, 1024> Bytes;
    size_t Next = Bytes.size();
    uint64_t Forks = 0;

    void Take(uint8_t* out) {
        static const bool counted = (pthread_atfork(nullptr, nullptr, CountFork), true);
        (void)counted;
        const uint64_t forks = g_forks.load(std::memory_order_relaxed);
        if (Next + 16 > Bytes.size() || Forks != forks) {
            FillSystemRandom(Bytes);
            Next = 0;
            Forks = forks;
        }
        std::memcpy(out, Bytes.data() + Next, 16);
        Next += 16;
    }
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Guid Guid::NewGuid() {
    thread_local GuidBytes pool;
    Guid g;
    static_assert(sizeof g.Bytes == 16);
    pool.Take(g.Bytes.data());
    g.Bytes[6] = static_cast<uint8_t>((g.Bytes[6] & 0x0F) | 0x40);  // version 4
    g.Bytes[8] = static_cast<uint8_t>((g.Bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return g;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Guid g;
    size_t byte = 0;
    for (size_t i = 0; i < 36;) {
        if (IsHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        g.Bytes[byte++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return g;
}

bool Guid::IsEmpty() const {
    for (uint8_t b : Bytes)
        if (b != 0) return false;
    return true;
}

std::string Guid::ToString() const {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[Bytes[i] >> 4];
        out += hex[Bytes[i] & 15];
    }
    return out;
}

}  // namespace zamo

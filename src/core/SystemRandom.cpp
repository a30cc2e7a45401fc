/*
 * Fills a buffer from getrandom, looping until the last byte is written; the integer helper is
 * that same fill over eight bytes.
 */
#include "core/SystemRandom.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/random.h>

#include "core/Errors.h"

namespace zamo {

void FillSystemRandom(std::span<uint8_t> bytes) {
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            // A signal can interrupt the call before it delivers bytes: retry at the same offset.
            // Other errors throw.
            if (errno == EINTR) continue;
            throw IoError(std::string("Could not read random bytes: ") + std::strerror(errno));
        }
        filled += static_cast<size_t>(n);
    }
}

uint64_t SystemRandomU64() {
    uint8_t bytes[8];
    FillSystemRandom(bytes);
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace zamo

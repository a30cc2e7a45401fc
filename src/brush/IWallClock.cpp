/*
 * Reads the system clock, cutting it down to whole milliseconds, and hands out one stateless
 * instance that lives in a function-local static.
 */
#include "brush/IWallClock.h"

#include <chrono>

namespace zamo {

namespace {

class SystemClock final : public IWallClock {
public:
    int64_t UnixMilliseconds() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

}  // namespace

const IWallClock& SystemWallClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace zamo

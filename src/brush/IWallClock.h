#pragma once

#include <cstdint>

namespace zamo {

// The wall-clock time as wet paint sees it when a layer dries. Injected so
// tests (and a host that keeps its own clock) decide how much time passed.
class IWallClock {
public:
    virtual ~IWallClock() = default;

    // The current UTC time in milliseconds since the Unix epoch.
    virtual int64_t UnixMilliseconds() const = 0;

protected:
    IWallClock() = default;
    IWallClock(const IWallClock&) = default;
    IWallClock& operator=(const IWallClock&) = default;
};

// The system clock.
const IWallClock& SystemWallClock();

}  // namespace zamo

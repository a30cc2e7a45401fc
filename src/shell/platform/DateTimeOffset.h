#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zamo {

// A point in time together with the offset from UTC it was noted in, to 100
// nanoseconds, between the years 1 and 9999.
struct DateTimeOffset {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
    static constexpr int MaxOffsetMinutes = 14 * 60;

    int64_t Ticks = 0;  // of the clock time at the offset, since 0001-01-01T00:00:00
    int32_t OffsetMinutes = 0;

    int64_t UtcTicks() const { return Ticks - OffsetMinutes * TicksPerMinute; }

    static DateTimeOffset FromUtc(std::chrono::system_clock::time_point utc);

    // The ISO 8601 extended form: "2026-03-04T05:06:07.1234567+00:00", the
    // fraction with trailing zeros dropped and left out when zero.
    std::string ToIsoString() const;
    // Reads the ISO 8601 forms "yyyy-MM-dd", then optionally "THH:mm",
    // ":ss" and a fraction of up to 16 digits (100 ns kept), then optionally
    // "Z" or an offset "+HH:mm"/"-HH:mm". Without an offset the time is the
    // local time of the machine. None when the text is not such a time.
    static std::optional<DateTimeOffset> ParseIso(std::string_view text);

    // The same instant (as DateTimeOffset compares).
    friend bool operator==(const DateTimeOffset& a, const DateTimeOffset& b) { return a.UtcTicks() == b.UtcTicks(); }
};

}  // namespace zamo

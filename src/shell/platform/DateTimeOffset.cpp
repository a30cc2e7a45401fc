/*
 * Converts between ISO 8601 text and clock times counted in 100-nanosecond ticks with a UTC
 * offset. Both directions go through a day count from 1970, shifted by a constant to the year 1
 * origin of the ticks. ParseIso moves one scanner from left to right, gives up at the first
 * mismatch, and asks for the machine's local offset only once the whole text has matched. Since
 * the ticks hold the clock time at the offset, ToIsoString prints them without applying the
 * offset.
 */
#include "shell/platform/DateTimeOffset.h"

#include <ctime>

namespace zamo {
namespace {

constexpr int64_t TicksPerDay = 24 * 60 * DateTimeOffset::TicksPerMinute;
// The 1969 years before 1970: 1969 * 365 + 492 - 19 + 4, the last three terms being the leap days.
constexpr int64_t DaysFrom0001To1970 = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant).
constexpr int64_t DaysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps it out of the month formula.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The days before a month counted from March: April (1) gives 155 / 5 = 31, May (2) gives 308
    // / 5 = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes year 1969, so era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct CivilDate {
    int64_t year;
    int month, day;
};

constexpr CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460, the leap day that ends the fourth
    // year, gives 1459 / 365 = 3, where 1460 / 365 would already give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 0 to 9 are March to December; 10 and 11 are January and February, for which the
    // return below adds the year back.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr int DaysInMonth(int64_t year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Pads but never cuts: 7 at width 2 gives "07", 12345 at width 4 stays whole. Expects a value of 0
// or more, since a sign would land behind the zeros.
void AppendDigits(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
    out += digits;
}

// A cursor over the text. Take and Peek leave the position alone on a mismatch, but Digits and
// Fraction may fail part-way through, so the caller must then give up instead of trying another
// form.
class IsoScanner {
public:
    explicit IsoScanner(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    // Exactly `count` decimal digits.
    bool Digits(int count, int64_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return true;
    }
    // 1 to maxCount digits as a fraction scaled to `scaleDigits` digits (later digits dropped).
    bool Fraction(int maxCount, int scaleDigits, int64_t& value) {
        // Scaled to 7 digits, "5" gives 5000000 and "123456789" gives 1234567.
        value = 0;
        int count = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (++count > maxCount) return false;
            if (count <= scaleDigits) value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        for (int i = count; i < scaleDigits; ++i) value *= 10;
        return count > 0;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The offset of the machine's local time at a local clock time, in minutes.
int LocalOffsetMinutes(int64_t year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    // Copied before mktime runs, because mktime normalizes the fields it is given.
    std::tm asUtc = local;
    const time_t instant = std::mktime(&local);
    if (instant == static_cast<time_t>(-1)) return 0;
    // Reading the same fields as UTC gives a later instant where clocks run ahead: two hours ahead
    // differs by 7200 seconds, so 120.
    return static_cast<int>((timegm(&asUtc) - instant) / 60);
}

}  // namespace

DateTimeOffset DateTimeOffset::FromUtc(std::chrono::system_clock::time_point utc) {
    using Ticks100ns = std::chrono::duration<int64_t, std::ratio<1, TicksPerSecond>>;
    // Rounds down, so a time 50 ns before 1970 becomes tick -1 and not 0.
    const int64_t sinceUnix = std::chrono::floor<Ticks100ns>(utc.time_since_epoch()).count();
    return {DaysFrom0001To1970 * TicksPerDay + sinceUnix, 0};
}

std::string DateTimeOffset::ToIsoString() const {
    const int64_t days = Ticks / TicksPerDay;
    int64_t rest = Ticks % TicksPerDay;
    const CivilDate date = CivilFromDays(days - DaysFrom0001To1970);
    std::string out;
    AppendDigits(out, date.year, 4);
    out += '-';
    AppendDigits(out, date.month, 2);
    out += '-';
    AppendDigits(out, date.day, 2);
    out += 'T';
    AppendDigits(out, rest / (60 * TicksPerMinute), 2);
    rest %= 60 * TicksPerMinute;
    out += ':';
    AppendDigits(out, rest / TicksPerMinute, 2);
    rest %= TicksPerMinute;
    out += ':';
    AppendDigits(out, rest / TicksPerSecond, 2);
    if (int64_t fraction = rest % TicksPerSecond; fraction != 0) {
        std::string digits;
        // Padding comes before trimming: 5 ticks become "0000005", and 1200000 ticks end as "12".
        AppendDigits(digits, fraction, 7);
        digits.erase(digits.find_last_not_of('0') + 1);
        out += '.';
        out += digits;
    }
    // The sign is split off so that it appears once: -90 gives "-01:30".
    const int offset = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
    out += OffsetMinutes < 0 ? '-' : '+';
    AppendDigits(out, offset / 60, 2);
    out += ':';
    AppendDigits(out, offset % 60, 2);
    return out;
}

std::optional<DateTimeOffset> DateTimeOffset::ParseIso(std::string_view text) {
    IsoScanner s(text);
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!s.Digits(4, year) || !s.Take('-') || !s.Digits(2, month) || !s.Take('-') || !s.Digits(2, day))
        return std::nullopt;
    // The month is checked before DaysInMonth uses it as an index.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<int>(month)))
        return std::nullopt;
    if (s.Take('T')) {
        if (!s.Digits(2, hour) || !s.Take(':') || !s.Digits(2, minute)) return std::nullopt;
        if (s.Take(':')) {
            if (!s.Digits(2, second)) return std::nullopt;
            if (s.Take('.') && !s.Fraction(16, 7, fraction)) return std::nullopt;
        }
        // Hour 24 and a leap second written as 60 are refused.
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }
    std::optional<int> offset;
    if (s.Take('Z')) {
        offset = 0;
    } else if (s.Peek('+') || s.Peek('-')) {
        const bool negative = s.Take('-');
        if (!negative) s.Take('+');
        int64_t offsetHours = 0, offsetMinutes = 0;
        if (!s.Digits(2, offsetHours) || !s.Take(':') || !s.Digits(2, offsetMinutes) || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers both parts, so "-00:30" gives -30. "+14:00" reaches the limit of 840 and
        // passes; "+14:01" does not.
        offset = static_cast<int>((offsetHours * 60 + offsetMinutes) * (negative ? -1 : 1));
        if (*offset > MaxOffsetMinutes || *offset < -MaxOffsetMinutes) return std::nullopt;
    }
    if (!s.AtEnd()) return std::nullopt;
    if (!offset)
        offset = LocalOffsetMinutes(year, static_cast<int>(month), static_cast<int>(day), static_cast<int>(hour),
                                    static_cast<int>(minute), static_cast<int>(second));

    DateTimeOffset result;
    result.Ticks =
        (DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) + DaysFrom0001To1970) * TicksPerDay +
        ((hour * 60 + minute) * 60 + second) * TicksPerSecond + fraction;
    result.OffsetMinutes = *offset;
    // A valid clock time can still leave the range in UTC: 0001-01-01T00:00+01:00 lies an hour
    // before tick 0.
    if (result.UtcTicks() < 0 || result.UtcTicks() > MaxTicks) return std::nullopt;
    return result;
}

}  // namespace zamo

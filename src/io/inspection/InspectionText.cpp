/*
 * Turns raw bytes and loose text into short display lines, and reads the number at the start of a
 * text. DecodeText repairs the encoding and hands over to DisplayLine for the cutting.
 * FirstInteger and FirstDouble take a leading run of number characters and then require all of it
 * to parse.
 */
#include "io/inspection/InspectionText.h"

#include <charconv>

#include "core/Unicode.h"

namespace zamo::InspectionText {
namespace {

// The leading run of characters that may form the number.
std::string_view LeadingRun(std::string_view text, bool allowPoint) {
    size_t end = 0;
    while (end < text.size()) {
        const char c = text[end];
        // A minus sign fits only in first place, so "12-3" gives the run "12".
        const bool fits = (c >= '0' && c <= '9') || (c == '-' && end == 0) || (allowPoint && c == '.');
        if (!fits) break;
        ++end;
    }
    return text.substr(0, end);
}

// The whole run must be used: "1.2.3" stops after "1.2" and gives nothing, as do a lone "-" and a
// value out of range.
template <typename Number>
std::optional<Number> ParseWhole(std::string_view run) {
    if (run.empty()) return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
    if (error != std::errc{} || end != run.data() + run.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string DisplayLine(std::string_view text, size_t maximum) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    line = std::string(Trim(line));
    if (Utf16Length(line) <= maximum) return line;
    // The ellipsis comes on top of the maximum, so a cut line is one unit longer.
    return Utf16Substring(line, 0, maximum) + "\u2026";
}

std::string DecodeText(std::span<const uint8_t> bytes, size_t maximum) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text;
    text.reserve(raw.size());
    // DecodeUtf8 moves pos forward itself, so the loop has no step.
    for (size_t pos = 0; pos < raw.size();) AppendUtf8(text, DecodeUtf8(raw, pos));
    return DisplayLine(text, maximum);
}

bool LooksLikePrintableText(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return false;
    const size_t looked = std::min<size_t>(bytes.size(), 256);
    size_t printable = 0;
    for (size_t i = 0; i < looked; ++i) {
        const uint8_t b = bytes[i];
        if ((b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n' || b == '\r') ++printable;
    }
    // Whole-number arithmetic avoids rounding: 9 printable bytes of 10 pass with 900 against 900,
    // and 8 fail.
    return printable * 100 >= looked * 90;
}

std::optional<int32_t> FirstInteger(std::string_view text) { return ParseWhole<int32_t>(LeadingRun(text, false)); }

std::optional<double> FirstDouble(std::string_view text) { return ParseWhole<double>(LeadingRun(text, true)); }

}  // namespace zamo::InspectionText

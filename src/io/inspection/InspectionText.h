#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zamo::InspectionText {

// Bytes from a file as display text: UTF-8 with invalid bytes as U+FFFD,
// line breaks as spaces, trimmed, and cut to `maximum` UTF-16 units with "…"
// appended when longer.
std::string DecodeText(std::span<const uint8_t> bytes, size_t maximum);

// The text as one display line: line breaks as spaces, trimmed, cut as
// DecodeText cuts.
std::string DisplayLine(std::string_view text, size_t maximum);

// At least 90 percent of the first 256 bytes are printable ASCII, tab, line
// feed or carriage return; false for no bytes.
bool LooksLikePrintableText(std::span<const uint8_t> bytes);

// The number that starts the text: a run of decimal digits, with "-" allowed
// first ("8 bits" gives 8, "bits: 8" nothing); nothing when the run does
// not fit.
std::optional<int32_t> FirstInteger(std::string_view text);
// The same with "." allowed in the run ("72.0 dots per inch" gives 72).
std::optional<double> FirstDouble(std::string_view text);

}  // namespace zamo::InspectionText

/*
 * Expands numbered placeholders in one pass from left to right and gives up at the first malformed
 * brace, so a half-filled text never reaches the caller. Arguments are appended without being
 * scanned, so braces inside them stay literal.
 */
#include "shell/i18n/CompositeFormat.h"

namespace zamo {

std::optional<std::string> FormatComposite(std::string_view format, std::span<const std::string> arguments) {
    // Placeholder indices beyond this many digits cannot name an argument.
    constexpr size_t MaxIndexDigits = 9;
    std::string out;
    out.reserve(format.size());
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        size_t end = i + 1;
        size_t index = 0;
        // Reads nine digits at most, which keeps the index from overflowing; a tenth digit then
        // fails the test for the closing brace.
        while (end < format.size() && format[end] >= '0' && format[end] <= '9' && end - i <= MaxIndexDigits)
            index = index * 10 + static_cast<size_t>(format[end++] - '0');
        if (end == i + 1 || end >= format.size() || format[end] != '}' || index >= arguments.size())
            return std::nullopt;
        out += arguments[index];
        i = end;
    }
    return out;
}

}  // namespace zamo

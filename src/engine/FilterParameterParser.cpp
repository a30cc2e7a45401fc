/*
 * Tests for blank text first, so the JSON reader is handed only text with content.
 */
#include "engine/FilterParameterParser.h"

#include "core/Unicode.h"

namespace zamo::FilterParameterParser {

std::optional<JsonValue> ParseOrNull(std::string_view text) {
    if (IsNullOrWhiteSpace(text)) return std::nullopt;
    return ParseJson(text);
}

}  // namespace zamo::FilterParameterParser

#pragma once

#include <optional>
#include <string_view>

#include "core/Json.h"

namespace zamo::FilterParameterParser {

// The parameter text a filter dialog built, as the JSON value whose keys the
// filter dispatcher reads; none for blank text. Malformed JSON throws the
// reader's JsonError.
std::optional<JsonValue> ParseOrNull(std::string_view text);

}  // namespace zamo::FilterParameterParser

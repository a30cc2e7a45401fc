#pragma once

#include "brush/BrushTip.h"
#include "core/Json.h"
#include "core/JsonWriter.h"

namespace zamo::BrushTipJson {

// A tip as one JSON object: a member per setting, named as BrushTip names
// it, each section a nested object (null when absent), enumerations as
// their integer values, masks and pattern pixels as Base64 text.
void Write(JsonWriter& writer, const BrushTip& tip);

// Reads what Write writes. Missing members keep the new tip's values and
// unknown ones are skipped; a value of the wrong JSON type, a fractional or
// out-of-range integer, an undefined enumeration value, a non-finite number
// or broken Base64 throws JsonError naming the member's path.
BrushTip Read(const JsonValue& value, const std::string& path = "Tip");

}  // namespace zamo::BrushTipJson

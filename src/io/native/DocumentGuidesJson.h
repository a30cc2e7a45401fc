#pragma once

#include <optional>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/DocumentGuides.h"
#include "io/native/NativeJsonForms.h"

// The JSON of a document's guides in native files ("guides"): "version",
// "horizontal_grid_cycle", "vertical_grid_cycle" and "guides", an array of
// {"position", "direction"} with the direction as an integer.
namespace zamo::NativeJson {

void WriteGuides(JsonWriter& w, const DocumentGuides& guides);

// Nothing for JSON null; absent keys give zero values. A value of the wrong
// form fails with JsonError.
std::optional<DocumentGuides> ReadGuides(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

#pragma once

#include <optional>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/ContourCurve.h"
#include "document/GradientDef.h"
#include "document/LayerStyles.h"
#include "io/native/NativeJsonForms.h"

// The JSON of a layer's style records in native files: an object with one
// member named after the record's variant ("DropShadow", "InnerShadow",
// "OuterGlow", "InnerGlow", "BevelEmboss", "Satin", "ColorOverlay",
// "GradientOverlay", "PatternOverlay", "Stroke") whose value holds the
// record's whole key table in the style forms. Also the contours and
// gradients that styles and effects embed.
namespace zamo::NativeJson {

void WriteStyle(JsonWriter& w, const LayerStyle& style);

// The first member named after a variant decides (members with other names
// before it are skipped); nothing when its value is null. Fails with the
// JsonError "Expected externally-tagged style object" for a value that is not
// an object and "Unknown LayerStyle variant" when no member names a variant.
std::optional<LayerStyle> ReadStyle(const JsonValue& v, const JsonPath& path);

// The contour and gradient objects in the style forms. Absent keys keep the
// values of a new record.
void WriteContour(JsonWriter& w, const ContourCurve& contour);
ContourPtr ReadContour(const JsonValue& v, const JsonPath& path);
void WriteGradient(JsonWriter& w, const GradientDef& gradient);
GradientPtr ReadGradient(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

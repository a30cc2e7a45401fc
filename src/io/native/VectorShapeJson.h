#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/VectorShape.h"
#include "io/native/NativeJsonForms.h"

// The JSON of a vector layer's shape list in native files: an array of shape
// objects, each starting with "$type" (the kind: "Line", "Rect", "Circle",
// "Arrow", "Star", "Polygon", "Rhombus", "Cylinder", "Heart", "Bubble",
// "Gear", "Cross", "Crescent", "Bolt", "Arrow4", "SvgShape", "FreePath",
// "FlowchartNode", "Connector"), then the kind's own keys, then the fourteen
// keys every shape has, in the stored forms (enumerations as integers,
// colours as Base64).
namespace zamo::NativeJson {

void WriteShapeList(JsonWriter& w, const std::vector<VectorShape>& shapes);
// The compact text of the shape list.
std::string ShapeListText(const std::vector<VectorShape>& shapes);

// Nothing for JSON null. An absent key gives its member's zero value (a
// colour, text, label or endpoint the file leaves out or sets to null keeps
// a new shape's). Free-path points without two numbers and null entries are
// dropped; star points and polygon sides are clamped to 3..100. A value of
// the wrong form, a "$type" that is not one of the nineteen kinds, or a
// value that is not an array fails with JsonError; an object whose first key
// is not "$type" fails with NotSupportedError, as no shape kind can be made
// for it.
std::optional<std::vector<VectorShape>> ReadShapeList(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

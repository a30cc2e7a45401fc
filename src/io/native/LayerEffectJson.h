#pragma once

#include <memory>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/LayerEffect.h"
#include "io/native/NativeJsonForms.h"

// The JSON of a layer effect in native files: an object with one member
// named after the effect's Kind whose value holds "enabled", then the keys of
// the kind in a fixed order, then every other property whose value differs
// from a new effect's, so that no property is lost. Floats are in the compact
// text form, colours four numbers, blend modes their labels and the choices
// their member names (a value outside its choices as its decimal digits).
//
// The "contour" key holds the contour the kind draws with: the gloss contour
// of "BevelEmboss" (whose plain contour goes under "plain_contour"), the
// contour of every other kind (whose gloss contour goes under
// "gloss_contour").
namespace zamo::NativeJson {

void WriteEffect(JsonWriter& w, const LayerEffect& effect);

// A new effect whose Kind is the name of the object's first member, whatever
// it is; every key present with the expected JSON kind sets its property,
// anything else leaves the new effect's value. Fails with the JsonError
// "Expected externally-tagged effect object" for a value that is not an
// object, "Unknown LayerEffect variant" for an object without members, a
// JsonError for a payload that is not an object, and FormatError for a colour
// element or "source" that is not an integer of its range.
std::shared_ptr<LayerEffect> ReadEffect(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

#pragma once

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/Layer.h"
#include "io/native/NativeJsonForms.h"

// The record of a shape layer opened from a PSD file, kept in native files
// ("psd_shape") so that the PSD saved from a reopened document still holds
// the shape as a shape, its own stroke included, and not as its pixels: the
// file's vector mask, its fill, stroke and origination blocks, and the
// fingerprint of the pixels they were read with, by which the PSD save tells
// whether the layer was edited since. {"content_signature": the fingerprint
// as a decimal string, "vector_mask": Base64 or absent, "blocks": [{"key",
// "data": Base64}, ...] in the order of the file}. The rest of the PSD
// round-trip payload is not kept.
namespace zamo::NativeJson {

// Nothing for a layer without such a record (one whose import drew its
// vector mask into its pixels included).
void WritePsdShape(JsonWriter& w, const Layer& layer);

// Gives the layer the payload the record holds; a value of the wrong form
// fails with JsonError.
void ReadPsdShape(const JsonValue& v, const JsonPath& path, Layer& layer);

}  // namespace zamo::NativeJson

#pragma once

#include <optional>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/TextData.h"
#include "io/native/NativeJsonForms.h"

// The JSON of a text layer's TextData in native files ("text_data"), in the
// stored forms: enumerations as integers, colours and the PSD type data as
// Base64, runs and effects as arrays of objects.
namespace zamo::NativeJson {

void WriteTextData(JsonWriter& w, const TextData& text);

// Nothing for JSON null. Absent keys of the text and of its effects keep the
// values of a new record; absent keys of runs and of the warp give zero
// values. A run colour of fewer than four bytes is no colour (the run uses
// the text's). A value of the wrong form fails with JsonError.
std::optional<TextData> ReadTextData(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/Adjustment.h"
#include "io/native/NativeJsonForms.h"

// The JSON of an adjustment layer's parameters in native files
// ("adjustment"): an object with one member named after the kind
// ("Curves", "GradientMap", "HueSaturation", "BrightnessContrast",
// "PhotoFilter") holding that kind's values; lookup tables as arrays of
// numbers, brightness and contrast in the compact float form. And the raw
// adjustment carried from PSD files ("adjustment_raw"): [[four key bytes],
// [data bytes]].
namespace zamo::NativeJson {

void WriteAdjustment(JsonWriter& w, const Adjustment& adjustment);

// Nothing when the value is not an object, has no member named after a kind
// or that member is null; the first such member decides. Tables may be
// arrays of numbers or Base64; absent keys give empty tables and zeros. A
// payload of the wrong form fails with JsonError.
std::optional<Adjustment> ReadAdjustment(const JsonValue& v, const JsonPath& path);

struct RawAdjustment {
    std::vector<uint8_t> Key;
    std::vector<uint8_t> Data;
};

void WriteRawAdjustment(JsonWriter& w, std::span<const uint8_t> key, std::span<const uint8_t> data);

// Nothing unless the value is an array of at least two elements whose first
// element holds exactly four bytes; a second element that is not an array
// gives empty data. A first element that is not an array, or a byte that is
// not a whole number 0..255, fails with JsonError.
std::optional<RawAdjustment> ReadRawAdjustment(const JsonValue& v, const JsonPath& path);

}  // namespace zamo::NativeJson

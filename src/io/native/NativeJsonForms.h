#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Guid.h"
#include "core/Json.h"
#include "core/JsonWriter.h"
#include "document/Point2.h"
#include "document/Rgba.h"

// The value forms of native-file JSON, shared by every record reader and
// writer of the native format.
//
// Two families of forms exist. The stored forms (document metadata, shapes,
// text data, guides) write floats in shortest round-trip text with "NaN",
// "Infinity" and "-Infinity" as strings, and byte arrays as Base64. The style
// forms (layer styles, effects and what they embed) write floats in the
// compact text form ("1.0", non-finite values as 0.0) and byte arrays as
// arrays of numbers, and read pairs of floats as two-number arrays.
//
// Every reader fails with JsonError (with the value's path and position)
// when a value does not have its form; readers of byte arrays given as
// number arrays fail with FormatError for bad Base64, as stored files expect.
namespace zamo::NativeJson {

// Where a value sits in the text it was parsed from, for error messages:
// "$", "$.layers[2].name". A path refers to its parent, so only a named path
// can have children: a child of a temporary would outlive it.
class JsonPath {
public:
    // The root of a value parsed from source.
    explicit JsonPath(std::string_view source) : source_(source) {}

    JsonPath Member(std::string_view key) const&;
    JsonPath Item(size_t index) const&;
    JsonPath Member(std::string_view key) const&& = delete;
    JsonPath Item(size_t index) const&& = delete;
    std::string ToString() const;
    std::string_view Source() const { return source_; }

    // A JsonError at the value with this path and the value's position.
    [[noreturn]] void Fail(const JsonValue& at, std::string message) const;

private:
    JsonPath(const JsonPath* parent, std::string_view key, int64_t index)
        : parent_(parent), source_(parent->source_), key_(key), index_(index) {}

    const JsonPath* parent_ = nullptr;
    std::string_view source_;
    std::string_view key_;
    int64_t index_ = -1;
};

// ---- reading -----------------------------------------------------------------

bool ReadBool(const JsonValue& v, const JsonPath& path);

// A JSON number without fraction or exponent inside the type's range.
template <typename Int>
Int ReadInteger(const JsonValue& v, const JsonPath& path);

// Stored float: any number within the type's range, or one of the strings
// "NaN", "Infinity", "-Infinity".
float ReadFloat(const JsonValue& v, const JsonPath& path);
double ReadDouble(const JsonValue& v, const JsonPath& path);
// Style float: a JSON number only, finite as a 32-bit float.
float ReadCompactFloat(const JsonValue& v, const JsonPath& path);
// A JSON number read as a double and narrowed (beyond the float range it
// becomes an infinity); nothing when v is not a number.
std::optional<float> NarrowedFloat(const JsonValue& v);

// A string, or nothing for JSON null.
std::optional<std::string> ReadString(const JsonValue& v, const JsonPath& path);
// Stored bytes: a Base64 string, or nothing for JSON null.
std::optional<std::vector<uint8_t>> ReadBase64(const JsonValue& v, const JsonPath& path);
// Style bytes: an array of 32-bit integers kept as their low eight bits, or a
// Base64 string; nothing for JSON null.
std::optional<std::vector<uint8_t>> ReadByteNumbers(const JsonValue& v, const JsonPath& path);
// A 36-character hyphenated identifier, hex digits of either case.
Guid ReadGuid(const JsonValue& v, const JsonPath& path);
// Style pair: an array of exactly two numbers, each read as a double and
// narrowed to a float.
PointF ReadFloatPair(const JsonValue& v, const JsonPath& path);
std::vector<PointF> ReadFloatPairList(const JsonValue& v, const JsonPath& path);

// The items of an array, or null for JSON null; anything else fails.
const std::vector<JsonValue>* ArrayOrNull(const JsonValue& v, const JsonPath& path);
// The members of an object, or null for JSON null; anything else fails.
const std::vector<JsonMember>* ObjectOrNull(const JsonValue& v, const JsonPath& path);

// Calls read(item, itemPath) for each item of an array; nothing happens for
// JSON null, and any other value fails.
template <typename Read>
void ForEachItem(const JsonValue& v, const JsonPath& path, Read&& read) {
    const auto* items = ArrayOrNull(v, path);
    if (items == nullptr) return;
    for (size_t i = 0; i < items->size(); ++i) {
        const JsonPath itemPath = path.Item(i);
        read((*items)[i], itemPath);
    }
}

// A colour of the model from bytes read from a file: the first four bytes,
// a missing byte as 0, so no short colour reaches a pixel loop.
Rgba ToRgba(std::span<const uint8_t> bytes);

// ---- writing -----------------------------------------------------------------

// The compact float text form as a raw number.
void WriteCompactFloat(JsonWriter& w, float v);
// A number of a float pair: shortest round-trip text; a non-finite value is
// written as 0.0, as the style forms write every non-finite number.
void WritePairNumber(JsonWriter& w, float v);
void WriteBase64(JsonWriter& w, std::span<const uint8_t> bytes);
void WriteByteNumbers(JsonWriter& w, std::span<const uint8_t> bytes);
void WriteGuid(JsonWriter& w, const Guid& id);

}  // namespace zamo::NativeJson

#include "filter/FilterSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/Errors.h"
#include "document/Layer.h"

namespace zamo::FilterSupport {

namespace {

const char* KindName(JsonKind kind) {
    switch (kind) {
        case JsonKind::Null: return "Null";
        case JsonKind::Bool: return "Boolean";
        case JsonKind::Number: return "Number";
        case JsonKind::String: return "String";
        case JsonKind::Array: return "Array";
        case JsonKind::Object: return "Object";
    }
    return "Undefined";
}

}  // namespace

void ThrowWrongKind(const char* wanted, const JsonValue& value) {
    throw InvalidOperationError(std::string("The requested operation requires an element of type '") + wanted +
                                "', but the target element has type '" + KindName(value.Kind()) + "'.");
}

void ThrowBadNumber() { throw FormatError("One of the identified items was in an invalid format."); }

const JsonValue* FindKey(std::string_view key, const JsonValue* parameters) {
    return parameters && parameters->IsObject() ? parameters->FindLast(key) : nullptr;
}

float LenientFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v || !v->IsNumber()) return fallback;
    const auto value = v->TryGetFloat();
    if (!value) ThrowBadNumber();
    return *value;
}

bool LenientBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::string LenientString(std::string_view key, const std::string& fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    return v && v->IsString() ? v->GetString() : fallback;
}

int32_t StrictInt32(std::string_view key, int32_t fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v) return fallback;
    if (!v->IsNumber()) ThrowWrongKind("Number", *v);
    const auto value = v->TryGetInt32();
    if (!value) ThrowBadNumber();
    return *value;
}

bool StrictBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    const JsonValue* v = FindKey(key, parameters);
    if (!v) return fallback;
    if (!v->IsBool()) ThrowWrongKind("Boolean", *v);
    return v->GetBool();
}

namespace {

// Each pixel as one little-endian word, alpha the high byte: the three
// colour bytes looked up and the word written back whole.
template <bool Masked>
bool MapWords(uint8_t* pixels, const uint8_t* mask, size_t count, const std::array<uint8_t, 256>& table) {
    static_assert(std::endian::native == std::endian::little);
    uint32_t changed = 0;
    for (size_t i = 0; i < count; ++i) {
        uint32_t own;
        std::memcpy(&own, pixels + 4 * i, 4);
        uint32_t mapped = uint32_t{table[own & 0xFF]} | uint32_t{table[(own >> 8) & 0xFF]} << 8 |
                          uint32_t{table[(own >> 16) & 0xFF]} << 16 | (own & 0xFF000000u);
        if constexpr (Masked) mapped = mask[i] != 0 ? mapped : own;
        changed |= mapped ^ own;
        std::memcpy(pixels + 4 * i, &mapped, 4);
    }
    return changed != 0;
}

}  // namespace

bool MapColourRun(uint8_t* pixels, size_t count, const std::array<uint8_t, 256>& table) {
    return MapWords<false>(pixels, nullptr, count, table);
}

bool MapSelectedColourRun(uint8_t* pixels, const uint8_t* mask, size_t count, const std::array<uint8_t, 256>& table) {
    return MapWords<true>(pixels, mask, count, table);
}

void MapColours(Layer& layer, const std::array<uint8_t, 256>& table) {
    uint8_t* const px = layer.Pixels.data();
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(layer.Width) * layer.Height,
                                            static_cast<int64_t>(layer.Pixels.size() / 4));
    ParallelFor(
        0, count,
        [px, &table](int64_t begin, int64_t end) {
            MapColourRun(px + 4 * begin, static_cast<size_t>(end - begin), table);
        },
        4096);
}

}  // namespace zamo::FilterSupport

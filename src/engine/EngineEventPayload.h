#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "core/NumberText.h"

// Members of engine-event payloads: lower camel case names, numbers as JSON
// numbers, absent values as null.
namespace zamo::EngineEventPayload {

inline JsonMember Int(std::string key, int64_t value) {
    return {std::move(key), JsonValue::Number(std::to_string(value))};
}
inline JsonMember UInt(std::string key, uint64_t value) {
    return {std::move(key), JsonValue::Number(std::to_string(value))};
}
inline JsonMember OptionalUInt(std::string key, std::optional<uint64_t> value) {
    return value ? UInt(std::move(key), *value) : JsonMember{std::move(key), JsonValue::Null()};
}
// JSON has no NaN or infinity: those are written as null.
inline JsonMember Float(std::string key, float value) {
    if (!std::isfinite(value)) return {std::move(key), JsonValue::Null()};
    return {std::move(key), JsonValue::Number(FormatFloat(value))};
}
inline JsonMember Bool(std::string key, bool value) { return {std::move(key), JsonValue::Bool(value)}; }
inline JsonMember String(std::string key, std::string value) {
    return {std::move(key), JsonValue::String(std::move(value))};
}
inline JsonValue Object(std::vector<JsonMember> members) { return JsonValue::Object(std::move(members)); }

}  // namespace zamo::EngineEventPayload

#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "document/GradientDef.h"
#include "io/native/NativeJsonForms.h"

// Table-driven JSON contracts of the model records stored in native files.
//
// A record family declares, for each record type T, a specialisation
// JsonRecord<T> (most simply with ZAMO_JSON_RECORD) with KeepsDefaults and a
// Members(record, visit) that calls visit(key, member) in writing order,
// before it writes or reads T. Writing emits the members in that order and
// leaves out an absent optional or a null shared record. Reading matches
// keys exactly and case-sensitively, skips unknown keys with their values
// and lets a later duplicate key win. An absent key keeps the value of a new
// record when KeepsDefaults is set (the settable records); otherwise it gives
// the member's zero value (0, false, empty, the all-zero identifier). A
// member the model cannot hold as null (a colour, a text, a nested record)
// keeps the new record's value where the file has null or nothing for it.
namespace zamo::NativeJson {

enum class Forms { Stored, Style };

template <typename T>
struct JsonRecord;

template <typename T>
concept Record = requires {
    JsonRecord<T>::KeepsDefaults;
};

// Declares the contract of Type: its members as visit("key", r.Member);
// statements in writing order.
#define ZAMO_JSON_RECORD(Type, KeepsDefaultsValue, ...)           \
    template <>                                                   \
    struct JsonRecord<Type> {                                     \
        static constexpr bool KeepsDefaults = KeepsDefaultsValue; \
        template <typename Self, typename Visit>                  \
        static void Members(Self& r, Visit&& visit) {             \
            __VA_ARGS__                                           \
        }                                                         \
    };

namespace detail {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsArray : std::false_type {};
template <typename T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsShared : std::false_type {};
template <typename T>
struct IsShared<std::shared_ptr<const T>> : std::true_type {};

template <typename T>
bool IsAbsent(const T& v) {
    if constexpr (IsOptional<T>::value)
        return !v.has_value();
    else if constexpr (IsShared<T>::value)
        return v == nullptr;
    else
        return false;
}

template <Forms F>
void WriteBytes(JsonWriter& w, std::span<const uint8_t> bytes) {
    if constexpr (F == Forms::Style)
        WriteByteNumbers(w, bytes);
    else
        WriteBase64(w, bytes);
}

template <Forms F>
std::optional<std::vector<uint8_t>> ReadBytes(const JsonValue& v, const JsonPath& path) {
    if constexpr (F == Forms::Style)
        return ReadByteNumbers(v, path);
    else
        return ReadBase64(v, path);
}

// The zero value of a member read from a record whose keys are absent.
template <typename T>
void Zero(T& m) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        m = T{};
    else if constexpr (IsOptional<T>::value || IsShared<T>::value)
        m.reset();
    else if constexpr (IsVector<T>::value || std::is_same_v<T, std::string>)
        m.clear();
    else if constexpr (std::is_same_v<T, Guid> || std::is_same_v<T, PointF>)
        m = T{};
    // Colours and nested records keep the new record's value.
}

}  // namespace detail

// The members of a record without the braces around them.
template <Forms F, Record T>
void WriteMembers(JsonWriter& w, const T& record);
template <Forms F, Record T>
void WriteRecord(JsonWriter& w, const T& record);
template <Forms F, Record T>
T ReadRecord(const JsonValue& v, const JsonPath& path);

template <Forms F, typename T>
void WriteValue(JsonWriter& w, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        w.Bool(v);
    } else if constexpr (std::is_same_v<T, float>) {
        if constexpr (F == Forms::Style)
            WriteCompactFloat(w, v);
        else
            w.Float(v);
    } else if constexpr (std::is_same_v<T, double>) {
        w.Double(v);
    } else if constexpr (std::is_enum_v<T>) {
        WriteValue<F>(w, static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.Int(v);
    } else if constexpr (std::is_integral_v<T>) {
        w.UInt(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.String(v);
    } else if constexpr (std::is_same_v<T, Guid>) {
        WriteGuid(w, v);
    } else if constexpr (std::is_same_v<T, Rgba> || std::is_same_v<T, std::vector<uint8_t>>) {
        detail::WriteBytes<F>(w, v);
    } else if constexpr (std::is_same_v<T, PointF>) {
        w.StartArray();
        if constexpr (F == Forms::Style) {
            WritePairNumber(w, v.X);
            WritePairNumber(w, v.Y);
        } else {
            w.Float(v.X).Float(v.Y);
        }
        w.EndArray();
    } else if constexpr (std::is_same_v<T, GradientColorStop>) {
        w.StartArray().UInt(v.Location);
        detail::WriteBytes<F>(w, v.Color);
        w.EndArray();
    } else if constexpr (std::is_same_v<T, GradientTransparencyStop>) {
        w.StartArray().UInt(v.Location).UInt(v.Opacity).EndArray();
    } else if constexpr (detail::IsVector<T>::value || detail::IsArray<T>::value) {
        w.StartArray();
        for (const auto& item : v) WriteValue<F>(w, item);
        w.EndArray();
    } else if constexpr (detail::IsOptional<T>::value || detail::IsShared<T>::value) {
        WriteValue<F>(w, *v);
    } else {
        WriteRecord<F>(w, v);
    }
}

template <Forms F, Record T>
void WriteMembers(JsonWriter& w, const T& record) {
    JsonRecord<T>::Members(record, [&](std::string_view key, const auto& member) {
        if (detail::IsAbsent(member)) return;
        w.Key(key);
        WriteValue<F>(w, member);
    });
}

template <Forms F, Record T>
void WriteRecord(JsonWriter& w, const T& record) {
    w.StartObject();
    WriteMembers<F>(w, record);
    w.EndObject();
}

template <Forms F, typename T>
void ReadValue(const JsonValue& v, const JsonPath& path, T& out);

namespace detail {

// A gradient stop: [location, colour or opacity]. An object, whatever it
// holds, is the stop (0, nothing).
template <Forms F, typename Stop>
Stop ReadStop(const JsonValue& v, const JsonPath& path) {
    Stop stop{};
    if (v.IsObject()) return stop;
    if (!v.IsArray() || v.Items().size() != 2) path.Fail(v, "Expected a two-element array for a gradient stop");
    stop.Location = ReadInteger<uint32_t>(v.Items()[0], path.Item(0));
    if constexpr (std::is_same_v<Stop, GradientColorStop>) {
        if (auto bytes = ReadBytes<F>(v.Items()[1], path.Item(1))) stop.Color = ToRgba(*bytes);
    } else {
        stop.Opacity = ReadInteger<uint8_t>(v.Items()[1], path.Item(1));
    }
    return stop;
}

// Points of a free path: arrays of numbers. A point needs two numbers; a
// shorter array or a null entry is dropped and numbers after the second are
// ignored, so every point read has both coordinates.
inline std::vector<PointF> ReadPointArrays(const JsonValue& v, const JsonPath& path) {
    std::vector<PointF> points;
    ForEachItem(v, path, [&](const JsonValue& point, const JsonPath& pointPath) {
        std::vector<float> numbers;
        ForEachItem(point, pointPath,
                    [&](const JsonValue& n, const JsonPath& p) { numbers.push_back(ReadFloat(n, p)); });
        if (numbers.size() >= 2) points.push_back({numbers[0], numbers[1]});
    });
    return points;
}

}  // namespace detail

template <Forms F, typename T>
void ReadValue(const JsonValue& v, const JsonPath& path, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
        out = ReadBool(v, path);
    } else if constexpr (std::is_same_v<T, float>) {
        out = F == Forms::Style ? ReadCompactFloat(v, path) : ReadFloat(v, path);
    } else if constexpr (std::is_same_v<T, double>) {
        out = ReadDouble(v, path);
    } else if constexpr (std::is_enum_v<T>) {
        out = static_cast<T>(ReadInteger<std::underlying_type_t<T>>(v, path));
    } else if constexpr (std::is_integral_v<T>) {
        out = ReadInteger<T>(v, path);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto s = ReadString(v, path)) out = std::move(*s);
    } else if constexpr (std::is_same_v<T, Guid>) {
        out = ReadGuid(v, path);
    } else if constexpr (std::is_same_v<T, Rgba>) {
        if (auto bytes = detail::ReadBytes<F>(v, path)) out = ToRgba(*bytes);
    } else if constexpr (std::is_same_v<T, std::optional<Rgba>>) {
        // A colour of fewer than four bytes is no colour: its user falls back.
        auto bytes = detail::ReadBytes<F>(v, path);
        out.reset();
        if (bytes && bytes->size() >= 4) out = ToRgba(*bytes);
    } else if constexpr (std::is_same_v<T, std::optional<std::vector<uint8_t>>> ||
                         std::is_same_v<T, std::vector<uint8_t>>) {
        auto bytes = detail::ReadBytes<F>(v, path);
        if constexpr (detail::IsOptional<T>::value)
            out = std::move(bytes);
        else
            out = bytes ? std::move(*bytes) : std::vector<uint8_t>{};
    } else if constexpr (std::is_same_v<T, PointF>) {
        static_assert(F == Forms::Style, "float pairs are a style form");
        out = ReadFloatPair(v, path);
    } else if constexpr (std::is_same_v<T, std::vector<PointF>>) {
        if constexpr (F == Forms::Style)
            out = v.IsNull() ? std::vector<PointF>{} : ReadFloatPairList(v, path);
        else
            out = detail::ReadPointArrays(v, path);
    } else if constexpr (std::is_same_v<T, GradientColorStop> || std::is_same_v<T, GradientTransparencyStop>) {
        out = detail::ReadStop<F, T>(v, path);
    } else if constexpr (detail::IsVector<T>::value) {
        using Item = typename T::value_type;
        out.clear();
        ForEachItem(v, path, [&](const JsonValue& item, const JsonPath& itemPath) {
            // A null entry of a list of texts or records has nothing the model could hold.
            if constexpr (Record<Item> || std::is_same_v<Item, std::string>)
                if (item.IsNull()) return;
            ReadValue<F>(item, itemPath, out.emplace_back());
        });
    } else if constexpr (detail::IsArray<T>::value) {
        if (v.IsNull()) return;
        if (!v.IsArray() || v.Items().size() != out.size())
            path.Fail(v, "Expected an array of " + std::to_string(out.size()) + " elements");
        size_t i = 0;
        ForEachItem(v, path,
                    [&](const JsonValue& item, const JsonPath& itemPath) { ReadValue<F>(item, itemPath, out[i++]); });
    } else if constexpr (detail::IsOptional<T>::value) {
        if (v.IsNull()) {
            out.reset();
        } else {
            typename T::value_type value{};
            ReadValue<F>(v, path, value);
            out = std::move(value);
        }
    } else if constexpr (detail::IsShared<T>::value) {
        using Item = std::remove_const_t<typename T::element_type>;
        out = ObjectOrNull(v, path) == nullptr ? nullptr : std::make_shared<const Item>(ReadRecord<F, Item>(v, path));
    } else {
        if (ObjectOrNull(v, path) != nullptr) out = ReadRecord<F, T>(v, path);
    }
}

template <Forms F, Record T>
T ReadRecord(const JsonValue& v, const JsonPath& path) {
    if (!v.IsObject()) path.Fail(v, "Expected an object");
    T record{};
    if constexpr (!JsonRecord<T>::KeepsDefaults)
        JsonRecord<T>::Members(record, [](std::string_view, auto& member) { detail::Zero(member); });
    for (const JsonMember& m : v.Members()) {
        bool matched = false;
        JsonRecord<T>::Members(record, [&](std::string_view key, auto& member) {
            if (matched || key != m.Key) return;
            matched = true;
            ReadValue<F>(m.Value, path.Member(m.Key), member);
        });
    }
    return record;
}

// Nothing for JSON null, else the record.
template <Forms F, Record T>
std::optional<T> ReadRecordOrNull(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return std::nullopt;
    return ReadRecord<F, T>(v, path);
}

}  // namespace zamo::NativeJson

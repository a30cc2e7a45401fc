/*
 * Reads and writes the single values that JSON records are made of: numbers, strings, byte blocks,
 * identifiers and float pairs. A reader gets the value together with its JsonPath, checks the JSON
 * type first, and on a mismatch calls Fail, which throws with the place and source offset. Null is
 * a legal "nothing" for the readers that return an optional or a pointer through ReadString,
 * ReadBase64, ReadByteNumbers, ArrayOrNull and ObjectOrNull; the other readers that take a path
 * reject it. The path is turned into text only when a read fails.
 */
#include "io/native/NativeJsonForms.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "core/Base64.h"
#include "core/NumberText.h"

namespace zamo::NativeJson {

// The child keeps a pointer to this path, so the parent must outlive it. The index -1 marks a step
// by key, which ToString tells from an array step by its sign.
JsonPath JsonPath::Member(std::string_view key) const& { return JsonPath(this, key, -1); }

JsonPath JsonPath::Item(size_t index) const& { return JsonPath(this, {}, static_cast<int64_t>(index)); }

// Collects the steps from the innermost outwards, then prints them in reverse. The root has no
// parent and is left out of the chain, as "$" stands for it: Member("layers"), Item(2),
// Member("name") gives "$.layers[2].name".
std::string JsonPath::ToString() const {
    std::vector<const JsonPath*> chain;
    for (const JsonPath* p = this; p->parent_ != nullptr; p = p->parent_) chain.push_back(p);
    std::string text = "$";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->index_ >= 0) {
            text += '[';
            text += std::to_string((*it)->index_);
            text += ']';
        } else {
            text += '.';
            text += (*it)->key_;
        }
    }
    return text;
}

// Never returns, and the readers rely on that: they use the value or dereference the optional
// right after the check. Pass the value that the path leads to, as the offset comes from one and
// the text from the other.
void JsonPath::Fail(const JsonValue& at, std::string message) const {
    throw MakeJsonError(std::move(message), ToString(), source_, at.SourceOffset());
}

bool ReadBool(const JsonValue& v, const JsonPath& path) {
    if (!v.IsBool()) path.Fail(v, "Expected true or false");
    return v.GetBool();
}

// The 64-bit types are asked for directly, since the upper half of uint64_t does not fit in
// int64_t. Narrower types are read as int64_t and then checked against their limits, which int64_t
// can hold exactly, so for uint8_t both 300 and -1 fail instead of wrapping.
template <typename Int>
Int ReadInteger(const JsonValue& v, const JsonPath& path) {
    if (!v.IsNumber()) path.Fail(v, "Expected an integer");
    std::optional<Int> value;
    if constexpr (std::is_same_v<Int, int64_t>) {
        value = v.TryGetInt64();
    } else if constexpr (std::is_same_v<Int, uint64_t>) {
        value = v.TryGetUInt64();
    } else {
        if (auto wide = v.TryGetInt64();
            wide && *wide >= std::numeric_limits<Int>::min() && *wide <= std::numeric_limits<Int>::max())
            value = static_cast<Int>(*wide);
    }
    if (!value) path.Fail(v, "The number " + v.NumberText() + " is not an integer of the member's range");
    return *value;
}

// The template's body is visible only here, so other files can link just to the types listed; a
// further integer type needs its own line.
template int32_t ReadInteger<int32_t>(const JsonValue&, const JsonPath&);
template uint32_t ReadInteger<uint32_t>(const JsonValue&, const JsonPath&);
template int64_t ReadInteger<int64_t>(const JsonValue&, const JsonPath&);
template uint64_t ReadInteger<uint64_t>(const JsonValue&, const JsonPath&);
template uint16_t ReadInteger<uint16_t>(const JsonValue&, const JsonPath&);
template uint8_t ReadInteger<uint8_t>(const JsonValue&, const JsonPath&);

namespace {

// JSON numbers cannot express NaN or the infinities, so these three exact spellings stand for
// them; any other string fails, "nan" included.
template <typename F>
F ReadStoredFloating(const JsonValue& v, const JsonPath& path) {
    if (v.IsString()) {
        const std::string& s = v.GetString();
        if (s == "NaN") return std::numeric_limits<F>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<F>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<F>::infinity();
        path.Fail(v, "Expected a number");
    }
    if (!v.IsNumber()) path.Fail(v, "Expected a number");
    std::optional<F> value;
    if constexpr (std::is_same_v<F, float>)
        value = v.TryGetFloat();
    else
        value = v.TryGetDouble();
    if (!value) path.Fail(v, "The number " + v.NumberText() + " is out of range");
    return *value;
}

}  // namespace

float ReadFloat(const JsonValue& v, const JsonPath& path) { return ReadStoredFloating<float>(v, path); }

double ReadDouble(const JsonValue& v, const JsonPath& path) { return ReadStoredFloating<double>(v, path); }

// Unlike ReadFloat, takes no strings, so "NaN" and "Infinity" fail here.
float ReadCompactFloat(const JsonValue& v, const JsonPath& path) {
    if (!v.IsNumber()) path.Fail(v, "Expected a number");
    auto value = v.TryGetFloat();
    if (!value) path.Fail(v, "The number " + v.NumberText() + " is out of range");
    return *value;
}

// Does not throw for a wrong type: the caller gets nothing and decides. A number such as -1e400,
// too large for a double, becomes negative infinity.
std::optional<float> NarrowedFloat(const JsonValue& v) {
    if (!v.IsNumber()) return std::nullopt;
    if (auto d = v.TryGetDouble()) return static_cast<float>(*d);
    // Beyond the double range: the sign decides the infinity.
    return v.NumberText()[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

std::optional<std::string> ReadString(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return std::nullopt;
    if (!v.IsString()) path.Fail(v, "Expected a string");
    return v.GetString();
}

std::optional<std::vector<uint8_t>> ReadBase64(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return std::nullopt;
    if (!v.IsString()) path.Fail(v, "Expected a Base64 string");
    auto bytes = Base64Decode(v.GetString());
    if (!bytes) path.Fail(v, "The text is not valid Base64");
    return bytes;
}

// Takes two forms, a Base64 string or an array of numbers; WriteByteNumbers produces the array.
std::optional<std::vector<uint8_t>> ReadByteNumbers(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return std::nullopt;
    if (v.IsString()) {
        auto bytes = Base64Decode(v.GetString());
        // This error carries no JSON path or source offset, unlike the one ReadBase64 raises for
        // the same text.
        if (!bytes) throw FormatError("The input is not a valid Base-64 string.");
        return bytes;
    }
    if (!v.IsArray()) path.Fail(v, "Expected byte array");
    std::vector<uint8_t> bytes;
    bytes.reserve(v.Items().size());
    for (size_t i = 0; i < v.Items().size(); ++i) {
        const JsonValue& item = v.Items()[i];
        if (!item.IsNumber()) path.Item(i).Fail(item, "Expected number in byte array");
        // The range checked is that of int32_t; the cast then keeps the low eight bits, so 300
        // gives 44 and -1 gives 255.
        bytes.push_back(static_cast<uint8_t>(ReadInteger<int32_t>(item, path.Item(i))));
    }
    return bytes;
}

Guid ReadGuid(const JsonValue& v, const JsonPath& path) {
    if (!v.IsString()) path.Fail(v, "Expected an identifier string");
    auto id = Guid::Parse(v.GetString());
    if (!id) path.Fail(v, "The text is not a 36-character identifier");
    return *id;
}

// A short array is reported at the array itself, as there is no item to point to, while a long one
// is reported at its first surplus item: [1, 2, 3] fails at index 2.
PointF ReadFloatPair(const JsonValue& v, const JsonPath& path) {
    if (!v.IsArray()) path.Fail(v, "Expected two-number array for a float pair");
    const auto& items = v.Items();
    float pair[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i) {
        if (i >= items.size()) path.Fail(v, "Expected a number in a float pair");
        if (!items[i].IsNumber()) path.Item(i).Fail(items[i], "Expected a number in a float pair");
        auto d = items[i].TryGetDouble();
        if (!d) path.Item(i).Fail(items[i], "The number " + items[i].NumberText() + " is out of range");
        pair[i] = static_cast<float>(*d);
    }
    if (items.size() > 2) path.Item(2).Fail(items[2], "Expected exactly two numbers in a float pair");
    return {pair[0], pair[1]};
}

std::vector<PointF> ReadFloatPairList(const JsonValue& v, const JsonPath& path) {
    if (!v.IsArray()) path.Fail(v, "Expected array of float pairs");
    std::vector<PointF> pairs;
    pairs.reserve(v.Items().size());
    // The temporary path lives until the call ends, long enough for ReadFloatPair to chain its own
    // steps to it, as in "[3][1]" for the second number of the fourth pair.
    for (size_t i = 0; i < v.Items().size(); ++i) pairs.push_back(ReadFloatPair(v.Items()[i], path.Item(i)));
    return pairs;
}

// The pointer leads into v and is valid only as long as v is. An empty array gives a pointer to an
// empty list, not nullptr.
const std::vector<JsonValue>* ArrayOrNull(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return nullptr;
    if (!v.IsArray()) path.Fail(v, "Expected an array");
    return &v.Items();
}

const std::vector<JsonMember>* ObjectOrNull(const JsonValue& v, const JsonPath& path) {
    if (v.IsNull()) return nullptr;
    if (!v.IsObject()) path.Fail(v, "Expected an object");
    return &v.Members();
}

// Missing bytes stay 0 and surplus ones are ignored, so the bytes 10, 20 give a colour that starts
// 10, 20 and is zero after that.
Rgba ToRgba(std::span<const uint8_t> bytes) {
    Rgba color{};
    for (size_t i = 0; i < color.size() && i < bytes.size(); ++i) color[i] = bytes[i];
    return color;
}

void WriteCompactFloat(JsonWriter& w, float v) { w.RawNumber(FormatCompactFloat(v)); }

// ReadFloatPair accepts only numbers, so a NaN or an infinity is written as 0.0 and reads back as
// zero.
void WritePairNumber(JsonWriter& w, float v) {
    if (std::isfinite(v))
        w.RawNumber(FormatFloat(v));
    else
        w.RawNumber("0.0");
}

void WriteBase64(JsonWriter& w, std::span<const uint8_t> bytes) { w.String(Base64Encode(bytes)); }

void WriteByteNumbers(JsonWriter& w, std::span<const uint8_t> bytes) {
    w.StartArray();
    for (uint8_t b : bytes) w.UInt(b);
    w.EndArray();
}

void WriteGuid(JsonWriter& w, const Guid& id) { w.String(id.ToString()); }

}  // namespace zamo::NativeJson

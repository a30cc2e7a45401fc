#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"

namespace zamo {

// A JSON failure: malformed text, or a value that does not fit what the
// reader of a record expects. Path ("$.layers[2].name"), LineNumber and
// BytePositionInLine (both 0-based) say where, when known; the message is
// kept as given.
class JsonError : public Exception {
public:
    explicit JsonError(std::string message, std::string path = {}, std::optional<int64_t> lineNumber = {},
                       std::optional<int64_t> bytePositionInLine = {});

    const std::string& Path() const noexcept { return path_; }
    const std::optional<int64_t>& LineNumber() const noexcept { return line_; }
    const std::optional<int64_t>& BytePositionInLine() const noexcept { return byte_; }

private:
    std::string path_;
    std::optional<int64_t> line_, byte_;
};

enum class JsonKind { Null, Bool, Number, String, Array, Object };

struct JsonMember;

// An immutable JSON value. Objects keep their members in source order,
// duplicate keys included. Numbers keep their source text ("1" and "1.0"
// differ). Values read from text remember the byte span they came from.
class JsonValue {
public:
    JsonValue() = default;  // null

    static JsonValue Null();
    static JsonValue Bool(bool v);
    // Raw number text; it must be a valid JSON number.
    static JsonValue Number(std::string text);
    static JsonValue String(std::string text);
    static JsonValue Array(std::vector<JsonValue> items);
    static JsonValue Object(std::vector<JsonMember> members);

    JsonKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == JsonKind::Null; }
    bool IsBool() const { return kind_ == JsonKind::Bool; }
    bool IsNumber() const { return kind_ == JsonKind::Number; }
    bool IsString() const { return kind_ == JsonKind::String; }
    bool IsArray() const { return kind_ == JsonKind::Array; }
    bool IsObject() const { return kind_ == JsonKind::Object; }

    bool GetBool() const;                            // requires Bool
    const std::string& GetString() const;            // requires String (decoded text)
    const std::string& NumberText() const;           // requires Number (source text)
    const std::vector<JsonValue>& Items() const;     // requires Array
    const std::vector<JsonMember>& Members() const;  // requires Object

    // Number conversions. Integers accept only plain digits (no fraction or
    // exponent) within the type's range; floating conversions accept any
    // number whose value is finite in the type.
    std::optional<int64_t> TryGetInt64() const;
    std::optional<uint64_t> TryGetUInt64() const;
    std::optional<int32_t> TryGetInt32() const;
    std::optional<uint32_t> TryGetUInt32() const;
    std::optional<double> TryGetDouble() const;
    std::optional<float> TryGetFloat() const;

    // The first or the last member with exactly this key (case-sensitive).
    const JsonValue* Find(std::string_view key) const;
    const JsonValue* FindLast(std::string_view key) const;

    // Byte span of the value in the text it was read from (0, 0 for built values).
    size_t SourceOffset() const { return offset_; }
    size_t SourceLength() const { return length_; }

    // Structural equality: kinds, texts, items and members in order.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    friend class JsonParser;
    JsonKind kind_ = JsonKind::Null;
    bool bool_ = false;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<JsonMember> members_;
    size_t offset_ = 0, length_ = 0;
};

struct JsonMember {
    std::string Key;
    JsonValue Value;
    friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// Defined once JsonMember is complete: a JsonValue holds a vector of them.
inline JsonValue JsonValue::Null() { return {}; }

struct JsonReadOptions {
    // Deepest nesting of arrays and objects accepted.
    int MaxDepth = 64;
    bool AllowComments = false;
    bool AllowTrailingCommas = false;
};

// Parses one JSON value; only white space may follow it. A UTF-8 byte-order
// mark at the start is skipped. Strings must be valid UTF-8 with valid
// surrogate pairs. Throws JsonError with the position of the fault.
JsonValue ParseJson(std::string_view text, const JsonReadOptions& options = {});

// A parsed text together with its source, so the exact bytes of any value
// can be taken back.
class JsonDocument {
public:
    static JsonDocument Parse(std::string text, const JsonReadOptions& options = {});

    const JsonValue& Root() const { return root_; }
    const std::string& Source() const { return source_; }
    // The exact source bytes of a value of this document.
    std::string_view RawText(const JsonValue& value) const;

private:
    std::string source_;
    JsonValue root_;
};

// The 0-based line and byte-in-line of a byte offset in a text, as JsonError reports them.
void JsonLinePosition(std::string_view text, size_t offset, int64_t& line, int64_t& byteInLine);

// Builds a JsonError at `offset` of `text`: message, path and position.
JsonError MakeJsonError(std::string message, std::string path, std::string_view text, size_t offset);

}  // namespace zamo

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

class JsonValue;

struct JsonWriteOptions {
    // Indented output: members and items on their own lines, nested levels
    // indented by IndentSize spaces, ": " between key and value, "\n" line
    // ends; empty objects and arrays stay "{}" and "[]".
    bool Indented = false;
    int IndentSize = 2;
    // Non-finite floats as the strings "NaN", "Infinity" and "-Infinity";
    // when false, writing one fails with an ArgumentError.
    bool NamedFloatLiterals = true;
};

// Appends the JSON string literal of text (quotes included) with the
// system's escapes: control characters, U+007F and everything above it
// (as UTF-16 units, surrogate pairs beyond the BMP), and " & ' + < > \ `.
// Backslash is "\\"; backspace, tab, line feed, form feed and carriage return
// use their short escapes; everything else escaped is \uXXXX (upper-case hex).
void AppendJsonString(std::string& out, std::string_view text);

// A streaming JSON writer into a string. The caller keeps the structure
// balanced; mistakes are caught by assertions.
class JsonWriter {
public:
    explicit JsonWriter(JsonWriteOptions options = {});

    JsonWriter& StartObject();
    JsonWriter& EndObject();
    JsonWriter& StartArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view name);

    JsonWriter& Null();
    JsonWriter& Bool(bool v);
    JsonWriter& String(std::string_view v);
    JsonWriter& Int(int64_t v);
    JsonWriter& UInt(uint64_t v);
    // The stored float forms (shortest round trip), non-finite per options.
    JsonWriter& Float(float v);
    JsonWriter& Double(double v);
    // A number token written exactly as given (it must be valid JSON).
    JsonWriter& RawNumber(std::string_view text);
    // Any whole value (object, array, string...) copied exactly as given, so
    // stored JSON text survives byte for byte; it must be valid JSON.
    JsonWriter& RawValue(std::string_view json);
    // A string written without the HTML-safe escapes, for texts the system
    // formats itself (time stamps such as "2026-03-04T05:06:07+00:00"). The
    // text must be printable ASCII without '"' and '\'.
    JsonWriter& PlainString(std::string_view text);
    // A whole value, re-encoded (compact or indented as this writer is).
    JsonWriter& Value(const JsonValue& value);

    const std::string& Text() const { return out_; }
    std::string Take() { return std::move(out_); }

private:
    void BeforeValue();
    void NewLine();
    void Close(char c);

    JsonWriteOptions options_;
    std::string out_;
    struct Level {
        bool isObject;
        int count;
    };
    std::vector<Level> stack_;
    bool afterKey_ = false;
};

// Convenience: a value as compact JSON text.
std::string ToJsonText(const JsonValue& value, JsonWriteOptions options = {});

}  // namespace zamo

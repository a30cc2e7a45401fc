/*
 * Streams JSON text into one string, adding the commas, line breaks and indentation that the
 * nesting calls for. A stack holds one level per open object or array with its count of entries,
 * and a flag marks a key still waiting for its value. The scalar, raw and container-opening calls
 * pass through one shared step that places the separator, and a key does that work itself, so its
 * value adds none. Wrong call order is checked by assertions only, so a build without them writes
 * malformed text instead of stopping.
 */
#include "core/JsonWriter.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "core/Errors.h"
#include "core/Json.h"
#include "core/NumberText.h"
#include "core/Unicode.h"

namespace zamo {
namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendUnitEscape(std::string& out, uint32_t unit) {
    out += "\\u";
    out += HexDigits[(unit >> 12) & 15];
    out += HexDigits[(unit >> 8) & 15];
    out += HexDigits[(unit >> 4) & 15];
    out += HexDigits[unit & 15];
}

// Works on single bytes: every byte of a multi-byte UTF-8 sequence is 0x80 or more, so a plain run
// always stops in front of a whole sequence.
bool NeedsEscape(unsigned char c) {
    switch (c) {
        case '"':
        case '&':
        case '\'':
        case '+':
        case '<':
        case '>':
        case '\\':
        case '`': return true;
        default: return c < 0x20 || c >= 0x7F;
    }
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t pos = 0;
    while (pos < text.size()) {
        // Copy the run that needs no escaping in one go.
        size_t run = pos;
        while (run < text.size() && !NeedsEscape(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text, pos, run - pos);
        pos = run;
        if (pos >= text.size()) break;
        auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            ++pos;
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\f': out += "\\f"; break;
                case '\r': out += "\\r"; break;
                default: AppendUnitEscape(out, c);
            }
            continue;
        }
        // DecodeUtf8 has to move pos past the sequence it reads, since nothing else in this branch
        // advances the loop.
        char32_t cp = DecodeUtf8(text, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUnitEscape(out, 0xD800 + (cp >> 10));
            AppendUnitEscape(out, 0xDC00 + (cp & 0x3FF));
        } else {
            AppendUnitEscape(out, cp);
        }
    }
    out += '"';
}

JsonWriter::JsonWriter(JsonWriteOptions options) : options_(options) {}

// Indents by the current stack depth, so callers must push or pop a level before or after this
// call according to where the line belongs.
void JsonWriter::NewLine() {
    out_ += '\n';
    out_.append(static_cast<size_t>(options_.IndentSize) * stack_.size(), ' ');
}

// Must run once before each value's text. After a key it only clears the flag, because Key has
// already counted the member and written its comma and line break.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (stack_.empty()) {
        assert(out_.empty() && "only one root value");
        return;
    }
    Level& top = stack_.back();
    assert(!top.isObject && "a value inside an object needs a key");
    // The count rises even for the first item, which gets no comma; Close later reads it to tell
    // an empty container from a filled one.
    if (top.count++ > 0) out_ += ',';
    if (options_.Indented) NewLine();
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    assert(!stack_.empty() && stack_.back().isObject && !afterKey_);
    Level& top = stack_.back();
    if (top.count++ > 0) out_ += ',';
    if (options_.Indented) NewLine();
    AppendJsonString(out_, name);
    out_ += options_.Indented ? ": " : ":";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::StartObject() {
    BeforeValue();
    out_ += '{';
    stack_.push_back({true, 0});
    return *this;
}

JsonWriter& JsonWriter::StartArray() {
    BeforeValue();
    out_ += '[';
    stack_.push_back({false, 0});
    return *this;
}

// The level is popped before the line break, so the bracket lines up with the line that opened the
// container. With no entries the break is left out, which keeps "{}" and "[]" together.
void JsonWriter::Close(char c) {
    assert(!stack_.empty() && !afterKey_);
    bool hadItems = stack_.back().count > 0;
    stack_.pop_back();
    if (options_.Indented && hadItems) NewLine();
    out_ += c;
}

JsonWriter& JsonWriter::EndObject() {
    assert(!stack_.empty() && stack_.back().isObject);
    Close('}');
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    assert(!stack_.empty() && !stack_.back().isObject);
    Close(']');
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::Bool(bool v) {
    BeforeValue();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view v) {
    BeforeValue();
    AppendJsonString(out_, v);
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t v) {
    BeforeValue();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::UInt(uint64_t v) {
    BeforeValue();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::Float(float v) {
    // Checked before BeforeValue, so a refused number leaves no stray comma in the text and no
    // changed count.
    if (!std::isfinite(v) && !options_.NamedFloatLiterals)
        throw ArgumentError("Number values such as positive and negative infinity cannot be written as valid JSON.");
    BeforeValue();
    // A finite number is written as a bare token; the others go out as quoted strings, since JSON
    // has no number token for them.
    if (std::isfinite(v))
        out_ += FormatFloat(v);
    else
        AppendJsonString(out_, FormatFloat(v));
    return *this;
}

JsonWriter& JsonWriter::Double(double v) {
    if (!std::isfinite(v) && !options_.NamedFloatLiterals)
        throw ArgumentError("Number values such as positive and negative infinity cannot be written as valid JSON.");
    BeforeValue();
    if (std::isfinite(v))
        out_ += FormatDouble(v);
    else
        AppendJsonString(out_, FormatDouble(v));
    return *this;
}

JsonWriter& JsonWriter::RawNumber(std::string_view text) { return RawValue(text); }

JsonWriter& JsonWriter::RawValue(std::string_view json) {
    BeforeValue();
    out_ += json;
    return *this;
}

JsonWriter& JsonWriter::PlainString(std::string_view text) {
    // The text is copied without escaping, so a quote, backslash or control character here would
    // break the literal.
    assert(
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }));
    BeforeValue();
    out_ += '"';
    out_ += text;
    out_ += '"';
    return *this;
}

// Walks the tree recursively through the public calls, so separators and indentation come out as
// for hand-written calls. Numbers go through their source text, which keeps "1.0" from turning
// into "1", and duplicate keys are written again in their order.
JsonWriter& JsonWriter::Value(const JsonValue& value) {
    switch (value.Kind()) {
        case JsonKind::Null: return Null();
        case JsonKind::Bool: return Bool(value.GetBool());
        case JsonKind::Number: return RawNumber(value.NumberText());
        case JsonKind::String: return String(value.GetString());
        case JsonKind::Array:
            StartArray();
            for (const auto& item : value.Items()) Value(item);
            return EndArray();
        case JsonKind::Object:
            StartObject();
            for (const auto& m : value.Members()) {
                Key(m.Key);
                Value(m.Value);
            }
            return EndObject();
    }
    // Reached only if the kind is none of the listed enumerators; nothing is written then.
    return *this;
}

std::string ToJsonText(const JsonValue& value, JsonWriteOptions options) {
    JsonWriter w(options);
    w.Value(value);
    return w.Take();
}

}  // namespace zamo

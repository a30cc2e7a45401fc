/*
 * Parses JSON text in one recursive-descent pass into a tree of values, reads typed results back
 * out of that tree, and reports failures with a path, a line and a byte position. The parser moves
 * a single cursor over the text; each value it returns owns its content and records the stretch of
 * source it came from. Numbers stay as text until a caller asks for a particular type, so range
 * and precision are settled at that point. A document keeps the source beside the tree, so that
 * those recorded stretches can be turned back into raw text.
 */
#include "core/Json.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "core/Unicode.h"

namespace zamo {

JsonError::JsonError(std::string message, std::string path, std::optional<int64_t> lineNumber,
                     std::optional<int64_t> bytePositionInLine)
    : Exception(std::move(message)), path_(std::move(path)), line_(lineNumber), byte_(bytePositionInLine) {}

void JsonLinePosition(std::string_view text, size_t offset, int64_t& line, int64_t& byteInLine) {
    line = 0;
    size_t lineStart = 0;
    offset = std::min(offset, text.size());
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    byteInLine = static_cast<int64_t>(offset - lineStart);
}

// Leaves the message as it was given, whereas the parser's own Fail also appends the position to
// the text.
JsonError MakeJsonError(std::string message, std::string path, std::string_view text, size_t offset) {
    int64_t line = 0, byte = 0;
    JsonLinePosition(text, offset, line, byte);
    return JsonError(std::move(message), std::move(path), line, byte);
}

// ---- JsonValue ---------------------------------------------------------------

JsonValue JsonValue::Bool(bool v) {
    JsonValue j;
    j.kind_ = JsonKind::Bool;
    j.bool_ = v;
    return j;
}

// The text is stored unchecked and unconverted, so no digits are lost. Text that is not a number
// shows up later as an empty result from the TryGet methods.
JsonValue JsonValue::Number(std::string text) {
    JsonValue j;
    j.kind_ = JsonKind::Number;
    j.text_ = std::move(text);
    return j;
}

// Shares text_ with numbers, so kind_ alone tells the string "1" from the number 1.
JsonValue JsonValue::String(std::string text) {
    JsonValue j;
    j.kind_ = JsonKind::String;
    j.text_ = std::move(text);
    return j;
}

JsonValue JsonValue::Array(std::vector<JsonValue> items) {
    JsonValue j;
    j.kind_ = JsonKind::Array;
    j.items_ = std::move(items);
    return j;
}

JsonValue JsonValue::Object(std::vector<JsonMember> members) {
    JsonValue j;
    j.kind_ = JsonKind::Object;
    j.members_ = std::move(members);
    return j;
}

// The caller must have checked the kind. The assert disappears when NDEBUG is defined, so it does
// not replace that check; the same holds for the getters below.
bool JsonValue::GetBool() const {
    assert(kind_ == JsonKind::Bool);
    return bool_;
}

// The reference points into this value and lasts no longer than it does.
const std::string& JsonValue::GetString() const {
    assert(kind_ == JsonKind::String);
    return text_;
}

const std::string& JsonValue::NumberText() const {
    assert(kind_ == JsonKind::Number);
    return text_;
}

const std::vector<JsonValue>& JsonValue::Items() const {
    assert(kind_ == JsonKind::Array);
    return items_;
}

const std::vector<JsonMember>& JsonValue::Members() const {
    assert(kind_ == JsonKind::Object);
    return members_;
}

namespace {

// Accepts an optional minus and at least one digit, so both "" and "-" fail. "1.0" and "1e2" fail
// as well: they have no integer reading even though their value is whole.
bool IsPlainInteger(std::string_view t) {
    size_t i = t.empty() || t[0] != '-' ? 0 : 1;
    if (i >= t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// Gives nothing when the number does not fit Int, instead of wrapping or clamping: "2147483648" is
// empty as int32_t but reads fine as int64_t.
template <typename Int>
std::optional<Int> ParseInteger(const std::string& text) {
    if (!IsPlainInteger(text)) return std::nullopt;
    Int v{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no minus sign for unsigned types, so negative text has to be settled before
    // the call.
    if constexpr (std::is_unsigned_v<Int>) {
        // "-0" is zero; any other negative is out of range.
        if (*begin == '-') {
            for (const char* p = begin + 1; p < end; ++p)
                if (*p != '0') return std::nullopt;
            return Int{0};
        }
    }
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

template <typename Float>
std::optional<Float> ParseFloating(const std::string& text) {
    Float v{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, v);
    // from_chars stops at the first character it cannot use, so anything left over means the text
    // as a whole is not a number.
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero (of the right sign); overflow fails.
        bool tiny = true;
        auto e = text.find_first_of("eE");
        if (e != std::string::npos && text.find('-', e) == std::string::npos) tiny = false;
        if (!tiny) return std::nullopt;
        return text[0] == '-' ? -Float(0) : Float(0);
    }
    // from_chars also understands words such as "inf" and "nan". The parser cannot produce them,
    // but a value built through Number could hold them, and JSON has no such numbers.
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// Unlike the asserting getters, the TryGet methods may be called on any kind: a value that is not
// a number simply gives an empty result.
std::optional<int64_t> JsonValue::TryGetInt64() const {
    return IsNumber() ? ParseInteger<int64_t>(text_) : std::nullopt;
}
std::optional<uint64_t> JsonValue::TryGetUInt64() const {
    return IsNumber() ? ParseInteger<uint64_t>(text_) : std::nullopt;
}
std::optional<int32_t> JsonValue::TryGetInt32() const {
    return IsNumber() ? ParseInteger<int32_t>(text_) : std::nullopt;
}
std::optional<uint32_t> JsonValue::TryGetUInt32() const {
    return IsNumber() ? ParseInteger<uint32_t>(text_) : std::nullopt;
}
std::optional<double> JsonValue::TryGetDouble() const {
    return IsNumber() ? ParseFloating<double>(text_) : std::nullopt;
}
// Reads the text directly as a float instead of narrowing a double, so rounding happens once and
// the float range applies: "1e39" is a valid double but gives nothing here.
std::optional<float> JsonValue::TryGetFloat() const { return IsNumber() ? ParseFloating<float>(text_) : std::nullopt; }

// A linear scan that returns the first match. A missing key and a value that is not an object both
// give null. The pointer refers into this value's own member list.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (const auto& m : members_)
        if (m.Key == key) return &m.Value;
    return nullptr;
}

// Matters when a key is repeated, because the parser keeps every occurrence: for {"a":1,"a":2}
// this finds 2, while Find finds 1.
const JsonValue* JsonValue::FindLast(std::string_view key) const {
    if (!IsObject()) return nullptr;
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if (it->Key == key) return &it->Value;
    return nullptr;
}

// Compares content and ignores where in a source the values stood. Numbers are compared as text,
// so 1 and 1.0 differ, and members are compared in order, so the same members in another order are
// unequal.
bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case JsonKind::Null: return true;
        case JsonKind::Bool: return a.bool_ == b.bool_;
        case JsonKind::Number:
        case JsonKind::String: return a.text_ == b.text_;
        case JsonKind::Array: return a.items_ == b.items_;
        case JsonKind::Object: return a.members_ == b.members_;
    }
    return false;
}

// ---- Parser ------------------------------------------------------------------

class JsonParser {
public:
    // Holds a view and a reference, not copies: text and options must both outlive the parser,
    // which serves a single parse.
    JsonParser(std::string_view text, const JsonReadOptions& options) : s_(text), options_(options) {}

    JsonValue ParseDocument() {
        // A UTF-8 byte order mark is skipped but still counted, so recorded offsets and columns on
        // the first line include its three bytes.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        SkipSpace();
        if (pos_ >= s_.size()) Fail("The input does not contain any JSON tokens.");
        // The root starts at depth 0 and each container adds one. With MaxDepth 1, [1] is
        // accepted, while the inner array of [[1]] has depth 2 and is refused.
        JsonValue root = ParseValue(0);
        SkipSpace();
        if (pos_ < s_.size()) Fail("'" + Describe(s_[pos_]) + "' is invalid after a single JSON value.");
        return root;
    }

private:
    // One step from the root to the value being parsed. A null key marks an array element, and
    // index counts only in that case.
    struct Segment {
        const std::string* key;
        size_t index;
    };

    [[noreturn]] void Fail(std::string message) { Fail(std::move(message), pos_); }
    // The position may lie before the cursor, for example at the opening quote of a string that
    // never closes. The path is built before the stack unwinds, while the keys that path_ points
    // to still exist.
    [[noreturn]] void Fail(std::string message, size_t at) {
        int64_t line = 0, byte = 0;
        JsonLinePosition(s_, at, line, byte);
        message += " LineNumber: " + std::to_string(line) + " | BytePositionInLine: " + std::to_string(byte) + ".";
        throw JsonError(std::move(message), Path(), line, byte);
    }

    // Keys made of ASCII letters, digits and underscores are joined with a dot; others, the empty
    // key included, go in brackets. An error in the second element under "b c" inside "a" gives
    // $.a['b c'][1].
    std::string Path() const {
        std::string p = "$";
        for (const auto& seg : path_) {
            if (seg.key) {
                bool plain = !seg.key->empty();
                for (char c : *seg.key)
                    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                        plain = false;
                if (plain)
                    p += "." + *seg.key;
                else
                    p += "['" + *seg.key + "']";
            } else {
                p += "[" + std::to_string(seg.index) + "]";
            }
        }
        return p;
    }

    // Sees one byte, not a whole character. Bytes outside printable ASCII are written as hex, such
    // as 0x0A for a newline, so that half of a UTF-8 sequence never ends up in a message.
    static std::string Describe(char c) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) {
            static constexpr char hex[] = "0123456789ABCDEF";
            return std::string("0x") + hex[u >> 4] + hex[u & 15];
        }
        return std::string(1, c);
    }

    // Loops because white space and comments can alternate. On return the cursor is at the end or
    // on a character that is neither white space nor a slash.
    void SkipSpace() {
        for (;;) {
            while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
                ++pos_;
            if (pos_ + 1 < s_.size() && s_[pos_] == '/' && (s_[pos_ + 1] == '/' || s_[pos_ + 1] == '*')) {
                if (!options_.AllowComments) Fail("'/' is invalid: comments are not allowed.");
                SkipComment();
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '/') {
                Fail("'/' is an invalid start of a value.");
            }
            return;
        }
    }

    void SkipComment() {
        size_t start = pos_;
        if (s_[pos_ + 1] == '/') {
            // The line break itself is left for SkipSpace to consume.
            pos_ += 2;
            while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            return;
        }
        pos_ += 2;
        while (pos_ + 1 < s_.size() && !(s_[pos_] == '*' && s_[pos_ + 1] == '/')) ++pos_;
        if (pos_ + 1 >= s_.size()) Fail("The comment is not closed.", start);
        pos_ += 2;
    }

    // Expects the cursor on the first character of the value, with white space already skipped,
    // and leaves it just past the last one.
    JsonValue ParseValue(int depth) {
        if (pos_ >= s_.size()) Fail("Expected a value but reached the end of the data.");
        size_t start = pos_;
        JsonValue v;
        char c = s_[pos_];
        switch (c) {
            case '{': v = ParseObject(depth + 1); break;
            case '[': v = ParseArray(depth + 1); break;
            case '"':
                v.kind_ = JsonKind::String;
                v.text_ = ParseString();
                break;
            case 't':
                ParseLiteral("true");
                v = JsonValue::Bool(true);
                break;
            case 'f':
                ParseLiteral("false");
                v = JsonValue::Bool(false);
                break;
            // Nothing to set: a default-constructed value already is null.
            case 'n': ParseLiteral("null"); break;
            default:
                if (c == '-' || (c >= '0' && c <= '9')) {
                    v.kind_ = JsonKind::Number;
                    v.text_ = std::string(ParseNumber());
                } else {
                    Fail("'" + Describe(c) + "' is an invalid start of a value.");
                }
        }
        // Set after the switch because several cases replace v as a whole. In "[1, 20]" the second
        // element gets offset 4 and length 2; for a string the stretch includes its quotes.
        v.offset_ = start;
        v.length_ = pos_ - start;
        return v;
    }

    // Does not look at what follows the word. In "truex" the leftover x is rejected by the caller,
    // which expects a separator or the end.
    void ParseLiteral(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) Fail("'" + std::string(word) + "' was expected.");
        pos_ += word.size();
    }

    // Checks the JSON number grammar without converting, and returns the digits exactly as
    // written.
    std::string_view ParseNumber() {
        size_t start = pos_;
        auto digit = [&] { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; };
        if (s_[pos_] == '-') ++pos_;
        if (!digit()) Fail("Invalid number: a digit was expected.");
        // A leading zero must stand alone before any fraction or exponent: 0.5 passes and 01
        // fails.
        if (s_[pos_] == '0') {
            ++pos_;
            if (digit()) Fail("Invalid number: leading zeros are not allowed.");
        } else {
            while (digit()) ++pos_;
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digit()) Fail("Invalid number: a digit was expected after the decimal point.");
            while (digit()) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digit()) Fail("Invalid number: a digit was expected in the exponent.");
            while (digit()) ++pos_;
        }
        // Catches input such as 1x here, with a message about the number. The slash is let through
        // because a comment may follow directly; SkipSpace then decides whether it is allowed.
        if (pos_ < s_.size()) {
            char c = s_[pos_];
            if (!(c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/'))
                Fail("'" + Describe(c) + "' is invalid within a number.");
        }
        return s_.substr(start, pos_ - start);
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The cursor moves only once all four digits have proved valid, so an error points at the
    // start of the digits.
    uint32_t ParseHex4() {
        if (pos_ + 4 > s_.size()) Fail("Incomplete \\u escape.");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = Hex(s_[pos_ + static_cast<size_t>(i)]);
            if (h < 0) Fail("Invalid \\u escape.");
            v = v * 16 + static_cast<uint32_t>(h);
        }
        pos_ += 4;
        return v;
    }

    // Used for values and property names alike, with the cursor on the opening quote. Returns the
    // text with its escapes resolved, as UTF-8.
    std::string ParseString() {
        size_t start = pos_;
        ++pos_;  // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= s_.size()) Fail("The string is not closed.", start);
            auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20)
                Fail("'" + Describe(static_cast<char>(c)) +
                     "' is invalid within a JSON string: control characters must be escaped.");
            if (c == '\\') {
                ++pos_;
                if (pos_ >= s_.size()) Fail("The string is not closed.", start);
                char e = s_[pos_++];
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        // The cursor is already past the u, so two back is the backslash;
                        // surrogate errors point there.
                        size_t escStart = pos_ - 2;
                        uint32_t u = ParseHex4();
                        // Characters above FFFF are written as two escapes. For D83D followed by
                        // DE00, 0x3D shifted left by 10 is 0xF400, and adding 0x200 and 0x10000
                        // gives 1F600. Half a pair is refused because a lone surrogate has no
                        // valid UTF-8 form.
                        if (u >= 0xD800 && u <= 0xDBFF) {
                            if (pos_ + 1 < s_.size() && s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
                                pos_ += 2;
                                uint32_t low = ParseHex4();
                                if (low < 0xDC00 || low > 0xDFFF)
                                    Fail("Invalid surrogate pair in a \\u escape.", escStart);
                                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                Fail("Invalid surrogate pair in a \\u escape.", escStart);
                            }
                        } else if (u >= 0xDC00 && u <= 0xDFFF) {
                            Fail("Invalid surrogate pair in a \\u escape.", escStart);
                        }
                        AppendUtf8(out, static_cast<char32_t>(u));
                        break;
                    }
                    // The bad character was already consumed, so the error points one back.
                    default: Fail("'" + Describe(e) + "' is not a valid escape character.", pos_ - 1);
                }
                continue;
            }
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++pos_;
                continue;
            }
            // DecodeUtf8 advances the cursor past the sequence; the decoded character is not
            // needed, since the original bytes are copied as they stand.
            size_t at = pos_;
            DecodeUtf8(s_, pos_);
            // DecodeUtf8 consumes a single byte only for an invalid sequence.
            if (pos_ - at == 1) Fail("Invalid UTF-8 text in a JSON string.", at);
            out.append(s_.substr(at, pos_ - at));
        }
    }

    // Called before a container is entered. Nested containers recurse on the call stack, so this
    // limit is also what bounds stack use; a higher MaxDepth needs more stack.
    void CheckDepth(int depth, size_t at) {
        if (depth > options_.MaxDepth)
            Fail("The maximum configured depth of " + std::to_string(options_.MaxDepth) + " has been exceeded.", at);
    }

    JsonValue ParseArray(int depth) {
        CheckDepth(depth, pos_);
        ++pos_;
        JsonValue v;
        v.kind_ = JsonKind::Array;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ']') {
            ++pos_;
            return v;
        }
        for (;;) {
            // The size before the push is the index of the element about to be parsed, so an error
            // inside it names the right place.
            path_.push_back({nullptr, v.items_.size()});
            SkipSpace();
            v.items_.push_back(ParseValue(depth));
            path_.pop_back();
            SkipSpace();
            if (pos_ >= s_.size()) Fail("Expected ',' or ']' but reached the end of the data.");
            if (s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            if (s_[pos_] != ',')
                Fail("'" + Describe(s_[pos_]) + "' is invalid after a value. Expected either ',' or ']'.");
            ++pos_;
            // Looking for the bracket straight after the comma tells a trailing comma from a
            // missing value: "[1,]" depends on the option, while "[1,,2]" fails in ParseValue.
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                if (!options_.AllowTrailingCommas)
                    Fail("The JSON array contains a trailing comma at the end which is not supported.");
                ++pos_;
                return v;
            }
        }
    }

    JsonValue ParseObject(int depth) {
        CheckDepth(depth, pos_);
        ++pos_;
        JsonValue v;
        v.kind_ = JsonKind::Object;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == '}') {
            ++pos_;
            return v;
        }
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size()) Fail("Expected a property name but reached the end of the data.");
            if (s_[pos_] != '"')
                Fail("'" + Describe(s_[pos_]) + "' is an invalid start of a property name. Expected a '\"'.");
            std::string key = ParseString();
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != ':') Fail("Expected ':' after a property name.");
            ++pos_;
            SkipSpace();
            // The segment points at the local key, so it must be popped before the key is moved
            // into the member list below.
            path_.push_back({&key, 0});
            JsonValue value = ParseValue(depth);
            path_.pop_back();
            // Repeated names are appended like any others; choosing between them is left to Find
            // and FindLast.
            v.members_.push_back({std::move(key), std::move(value)});
            SkipSpace();
            if (pos_ >= s_.size()) Fail("Expected ',' or '}' but reached the end of the data.");
            if (s_[pos_] == '}') {
                ++pos_;
                return v;
            }
            if (s_[pos_] != ',')
                Fail("'" + Describe(s_[pos_]) + "' is invalid after a property value. Expected either ',' or '}'.");
            ++pos_;
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == '}') {
                if (!options_.AllowTrailingCommas)
                    Fail("The JSON object contains a trailing comma at the end which is not supported.");
                ++pos_;
                return v;
            }
        }
    }

    std::string_view s_;
    const JsonReadOptions& options_;
    size_t pos_ = 0;
    std::vector<Segment> path_;
};

JsonValue ParseJson(std::string_view text, const JsonReadOptions& options) {
    return JsonParser(text, options).ParseDocument();
}

// The text is moved into the document before it is parsed, so the offsets refer to the stored
// copy. Being offsets and not pointers, they stay right when the document is moved.
JsonDocument JsonDocument::Parse(std::string text, const JsonReadOptions& options) {
    JsonDocument doc;
    doc.source_ = std::move(text);
    doc.root_ = ParseJson(doc.source_, options);
    return doc;
}

// The value must come from this document, since its offsets mean nothing in another source.
// Returns the text as written, with quotes and escapes intact, unlike GetString. A stretch
// reaching past the end gives an empty view; the view itself lasts only as long as the document's
// source.
std::string_view JsonDocument::RawText(const JsonValue& value) const {
    if (value.SourceOffset() + value.SourceLength() > source_.size()) return {};
    return std::string_view(source_).substr(value.SourceOffset(), value.SourceLength());
}

}  // namespace zamo

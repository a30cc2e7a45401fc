/*
 * Turns the binary type block of a text layer into TextData. Parse first reads the transform, the
 * text and warp descriptors and the bounds with BinaryReader, then hands the raw EngineData bytes
 * found in the text descriptor to Tokenizer, whose value tree supplies font, size, colour,
 * paragraph and style-run settings. Layer-wide values are filled in before the style runs, which
 * fall back on them, and unit and scale conversions come last. Failures raised by the readers end
 * up as diagnostics; when the descriptors cannot be read, a second path picks values straight out
 * of the bytes.
 */
#include "io/psd/PsdTypeReader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <tuple>

#include "core/ByteOrder.h"
#include "core/LineBreaks.h"
#include "core/Unicode.h"
#include "io/ByteReader.h"

namespace zamo::psd {

namespace {

// The readers' own failure: it becomes a diagnostic and never leaves Parse.
class TyShParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each byte becomes the UTF-16 unit of the same value, which is what Latin-1 means, and the result
// is UTF-8: byte 0xE9 becomes U+00E9, two bytes long in the returned string.
std::string Latin1(std::span<const uint8_t> bytes) {
    std::u16string units(bytes.begin(), bytes.end());
    return FromUtf16(units);
}

// An odd byte at the end is dropped: five bytes give two units.
std::string Utf16Be(std::span<const uint8_t> bytes) {
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(LoadU16BE(bytes.data() + i)));
    return FromUtf16(units);
}

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 0x7F would be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// ---- The binary descriptor of the block ----

struct TyShValue {
    // Container is a descriptor or a list, Raw a block of bytes, Scalar the rest. A scalar may
    // hold neither text nor number, as a "bool" does, whose byte is read past but not kept.
    enum class Kind { Container, Raw, Scalar };
    Kind Type = Kind::Scalar;
    // Set for descriptors and not for lists, which hold Children alone.
    bool HasFields = false;
    // Holds the same objects as Children, by key. A repeated key keeps its last value here, while
    // Children keeps both in file order. The transparent comparison lets a string_view be looked
    // up without building a string.
    std::map<std::string, std::shared_ptr<TyShValue>, std::less<>> Fields;
    std::vector<std::shared_ptr<TyShValue>> Children;
    std::optional<std::vector<uint8_t>> RawData;
    std::optional<std::string> Text;
    std::optional<double> Number;
};

// Given to ByteReader as what to call on a read past the end. It throws the readers' own error, so
// a short block reaches the catch in Parse like any other fault.
void TruncatedPayload(uint64_t, uint64_t, uint64_t) { throw TyShParseError("TySh payload is truncated."); }

// Reads the block's big-endian descriptor structure. The methods share the base class's position,
// so each must consume exactly the bytes of its item, even those it has no use for, or what
// follows is misread.
class BinaryReader : public ByteReader {
public:
    explicit BinaryReader(std::span<const uint8_t> data) : ByteReader(data, TruncatedPayload) {}

    // A length of 0 stands for a four-character code: 00 00 00 00 followed by "Txt " gives "Txt ",
    // while a length of 10 is followed by a ten-byte key.
    std::string Key() {
        const uint32_t length = ReadU32();
        const std::span<const uint8_t> bytes = ReadSpan(length == 0 ? 4 : length);
        return std::string(bytes.begin(), bytes.end());
    }
    // The count is in UTF-16 units, not bytes. It is widened to 64 bits before doubling, so the
    // product cannot wrap.
    std::string Unicode() {
        const uint32_t count = ReadU32();
        if (count > 1000000) throw TyShParseError("TySh Unicode string is excessive.");
        return Utf16Be(ReadSpan(uint64_t{count} * 2));
    }

    // Reads a name and a class id, both dropped, then the item count and the items, each a key, a
    // four-byte type and a value. Depth grows with each nested object or list, and a descriptor
    // deeper than 64 is refused to bound the recursion.
    std::shared_ptr<TyShValue> Descriptor(int depth = 0) {
        if (depth > 64) throw TyShParseError("TySh descriptor nests too deeply.");
        Unicode();
        Key();
        const uint32_t count = ReadU32();
        if (count > 100000) throw TyShParseError("TySh descriptor item count is excessive.");
        auto value = std::make_shared<TyShValue>();
        value->Type = TyShValue::Kind::Container;
        value->HasFields = true;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string key = Key();
            const std::span<const uint8_t> type = ReadSpan(4);
            auto item = Value(std::string(type.begin(), type.end()), depth);
            value->Fields[key] = item;
            value->Children.push_back(std::move(item));
        }
        return value;
    }

    // Reads the value that follows a four-byte type code. Nested objects return their own
    // container in place of the scalar made here.
    std::shared_ptr<TyShValue> Value(const std::string& type, int depth) {
        auto value = std::make_shared<TyShValue>();
        if (type == "TEXT") {
            value->Text = Unicode();
        } else if (type == "long") {
            value->Number = static_cast<int32_t>(ReadU32());
        } else if (type == "comp") {
            value->Number = static_cast<double>(static_cast<int64_t>(ReadU64()));
        } else if (type == "doub") {
            value->Number = ReadDouble();
        } else if (type == "UntF") {
            // The four bytes before the number are its unit, which is not kept.
            ReadSpan(4);
            value->Number = ReadDouble();
        } else if (type == "bool") {
            ReadSpan(1);
        } else if (type == "enum") {
            // The first key names the enumeration and is dropped; the second is the chosen value.
            // Kept as Text, it is what Parse later compares with "Vert" and takes as the warp
            // style.
            Key();
            value->Text = Key();
        } else if (type == "Objc" || type == "GlbO") {
            return Descriptor(depth + 1);
        } else if (type == "ObAr") {
            // An object array has a 32-bit number ahead of an otherwise ordinary descriptor.
            ReadU32();
            return Descriptor(depth + 1);
        } else if (type == "VlLs") {
            const uint32_t count = ReadU32();
            if (count > 100000) throw TyShParseError("TySh list item count is excessive.");
            value->Type = TyShValue::Kind::Container;
            for (uint32_t i = 0; i < count; ++i) {
                const std::span<const uint8_t> itemType = ReadSpan(4);
                value->Children.push_back(Value(std::string(itemType.begin(), itemType.end()), depth + 1));
            }
        } else if (type == "tdta") {
            const uint32_t length = ReadU32();
            // Checked here so that an overlong length gets a message of its own rather than the
            // general one for a truncated block.
            if (length > Remaining()) throw TyShParseError("TySh raw data length exceeds payload.");
            const std::span<const uint8_t> bytes = ReadSpan(length);
            value->Type = TyShValue::Kind::Raw;
            value->RawData = std::vector<uint8_t>(bytes.begin(), bytes.end());
        } else {
            // The size of an unknown type cannot be told, so there is no way to step over it and
            // go on.
            throw TyShParseError("Unknown TySh descriptor type '" + type + "'.");
        }
        return value;
    }
};

// Looks among the container's own fields first, then depth first through its children in file
// order, so a key near the top wins over the same key further down. Null is accepted and gives
// null. The pointer belongs to the tree and lasts no longer than it does.
const TyShValue* FindTyShValue(const TyShValue* value, std::string_view key) {
    if (!value || value->Type != TyShValue::Kind::Container) return nullptr;
    if (value->HasFields)
        if (const auto it = value->Fields.find(key); it != value->Fields.end()) return it->second.get();
    for (const auto& child : value->Children)
        if (const TyShValue* found = FindTyShValue(child.get(), key)) return found;
    return nullptr;
}

// Only the first match counts: if it holds no number the result is empty, even when a later item
// of that key has one.
std::optional<float> FindTyShNumber(const TyShValue* value, std::string_view key) {
    const TyShValue* found = FindTyShValue(value, key);
    if (!found || !found->Number) return std::nullopt;
    return static_cast<float>(*found->Number);
}

// ---- EngineData ----

class Tokenizer {
public:
    // Keeps a view, not a copy, so the bytes must outlive the tokenizer.
    explicit Tokenizer(std::span<const uint8_t> data) : data_(data) {}

    // Chooses by the first bytes after white space. The dictionary test has to precede ReadToken,
    // which stops at "<<" and would find an empty token there. A stray closing bracket or the end
    // of the data also reaches ReadToken and fails as an empty token.
    EngineDataValue ReadValue(int depth) {
        SkipWhitespace();
        if (StartsWith("<<")) return ReadDictionary(depth);
        if (Peek() == '[') return ReadArray(depth);
        if (Peek() == '(') return ReadString();
        return ReadToken();
    }

private:
    // Gives 0 past the end, which equals none of the delimiters compared with it, so callers can
    // test for a character without checking the end first.
    uint8_t Peek() const { return at_ < data_.size() ? data_[at_] : 0; }
    bool AtEnd() const { return at_ >= data_.size(); }
    bool StartsWith(std::string_view text) const {
        // The subtraction is held at zero or above, since the sizes are unsigned and would wrap;
        // comparing sizes first keeps memcmp within the data.
        return data_.size() - std::min(at_, data_.size()) >= text.size() &&
               std::memcmp(data_.data() + at_, text.data(), text.size()) == 0;
    }
    void SkipWhitespace() {
        while (!AtEnd() && (Peek() == 9 || Peek() == 10 || Peek() == 13 || Peek() == 32)) ++at_;
    }
    // Called only for dictionaries and arrays, the two that recurse. The root has depth 0, so at
    // most MaxDepth of them can be open at once.
    static void CheckDepth(int depth) {
        if (depth >= EngineDataParser::MaxDepth) throw TyShParseError("EngineData nests too deeply.");
    }

    EngineDataValue ReadDictionary(int depth) {
        CheckDepth(depth);
        at_ += 2;
        EngineDataValue dictionary;
        dictionary.Type = EngineDataValue::Kind::Dictionary;
        while (true) {
            SkipWhitespace();
            if (StartsWith(">>")) {
                at_ += 2;
                return dictionary;
            }
            // Also catches data that ends before the closing ">>".
            if (AtEnd() || Peek() != '/')
                throw TyShParseError("EngineData dictionary key is invalid at offset " + std::to_string(at_) + ".");
            // The key starts with a slash, so it can be neither a boolean nor a number, and
            // ReadToken returns it as a name without the slash.
            const EngineDataValue keyToken = ReadToken();
            const std::string key = keyToken.Type == EngineDataValue::Kind::Name ? keyToken.Text : "";
            auto value = std::make_shared<EngineDataValue>(ReadValue(depth + 1));
            // A repeated key takes the new value but keeps its first place. That order matters, as
            // FindValue searches the entries in it.
            const auto it = std::find_if(dictionary.Entries.begin(), dictionary.Entries.end(),
                                         [&](const auto& entry) { return entry.first == key; });
            if (it != dictionary.Entries.end())
                it->second = std::move(value);
            else
                dictionary.Entries.emplace_back(key, std::move(value));
        }
    }

    EngineDataValue ReadArray(int depth) {
        CheckDepth(depth);
        ++at_;
        EngineDataValue array;
        array.Type = EngineDataValue::Kind::Array;
        while (true) {
            SkipWhitespace();
            if (AtEnd()) throw TyShParseError("EngineData array is truncated.");
            if (Peek() == ']') {
                ++at_;
                return array;
            }
            array.Items.push_back(std::make_shared<EngineDataValue>(ReadValue(depth + 1)));
        }
    }

    // Reads to the matching closing parenthesis. Inner balanced pairs belong to the text, so
    // (a(b)c) gives a(b)c.
    EngineDataValue ReadString() {
        if (at_ + 1 >= data_.size()) throw TyShParseError("EngineData string is truncated.");
        ++at_;
        std::vector<uint8_t> bytes;
        int nesting = 0;
        while (!AtEnd()) {
            const uint8_t c = data_[at_++];
            if (c == '\\') {
                // A backslash makes the next byte literal, whatever it is. This has to be undone
                // on the bytes, before decoding, because either half of a UTF-16 unit may equal a
                // backslash or a parenthesis and be escaped.
                if (!AtEnd()) bytes.push_back(data_[at_++]);
                continue;
            }
            if (c == '(') {
                ++nesting;
            } else if (c == ')') {
                if (nesting == 0) break;
                --nesting;
            }
            bytes.push_back(c);
        }
        EngineDataValue value;
        value.Type = EngineDataValue::Kind::String;
        // The byte order mark FE FF tells UTF-16 from single-byte text and is left out of the
        // result.
        value.Text = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF
                         ? Utf16Be(std::span<const uint8_t>(bytes).subspan(2))
                         : Latin1(bytes);
        return value;
    }

    // A slash is not among these, so /A/B reads as one name.
    static bool EndsToken(uint8_t c) {
        return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || c == '(' || c == ')' || c == '[' || c == ']';
    }

    // Takes bytes up to a delimiter and sorts them into boolean, number or name. What is neither
    // of the first two becomes a name, with or without a slash in front.
    EngineDataValue ReadToken() {
        const size_t start = at_;
        while (!AtEnd() && !EndsToken(Peek()) && !StartsWith(">>") && !StartsWith("<<")) ++at_;
        if (at_ == start) throw TyShParseError("EngineData token is empty.");
        const std::string token = Latin1(data_.subspan(start, at_ - start));
        EngineDataValue value;
        if (token == "true" || token == "false") {
            value.Type = EngineDataValue::Kind::Boolean;
            value.Boolean = token == "true";
            return value;
        }
        // from_chars does not accept a leading plus sign, so it is stepped over.
        const char* begin = token.data() + (token[0] == '+' ? 1 : 0);
        double number = 0;
        const auto [end, error] = std::from_chars(begin, token.data() + token.size(), number);
        // The whole token must be used up, so 12px is a name and not the number 12. from_chars
        // also reads "inf" and "nan", which is why the code that rounds these numbers must cope
        // with both.
        if (error == std::errc() && end == token.data() + token.size() && begin != end) {
            value.Type = EngineDataValue::Kind::Number;
            value.Number = number;
            return value;
        }
        value.Type = EngineDataValue::Kind::Name;
        value.Text = token[0] == '/' ? token.substr(1) : token;
        return value;
    }

    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

// Searches depth first in file order, a dictionary's own key ahead of nested ones. Called on the
// root it gives the first setting of that name reached in this way, called on a run's data only
// what that run holds. Null gives null, so searches can be chained and an absent root simply
// yields the defaults.
const EngineDataValue* FindValue(const EngineDataValue* node, std::string_view key) {
    if (!node) return nullptr;
    if (node->Type == EngineDataValue::Kind::Dictionary) {
        if (const EngineDataValue* own = node->Get(key)) return own;
        for (const auto& [name, value] : node->Entries)
            if (const EngineDataValue* found = FindValue(value.get(), key)) return found;
    } else if (node->Type == EngineDataValue::Kind::Array) {
        for (const auto& item : node->Items)
            if (const EngineDataValue* found = FindValue(item.get(), key)) return found;
    }
    return nullptr;
}

// Names count as strings, so /Bold and (Bold) read alike.
std::optional<std::string> AsString(const EngineDataValue* v) {
    if (v && (v->Type == EngineDataValue::Kind::String || v->Type == EngineDataValue::Kind::Name)) return v->Text;
    return std::nullopt;
}

std::optional<double> AsNumber(const EngineDataValue* v) {
    if (v && v->Type == EngineDataValue::Kind::Number) return v->Number;
    return std::nullopt;
}

// Empty when the first match is not a number; later matches are not tried. FindBoolean works the
// same way and so tells "absent" from "false".
std::optional<float> FindNumber(const EngineDataValue* node, std::string_view key) {
    const auto n = AsNumber(FindValue(node, key));
    return n ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
}

std::optional<bool> FindBoolean(const EngineDataValue* node, std::string_view key) {
    const EngineDataValue* v = FindValue(node, key);
    if (v && v->Type == EngineDataValue::Kind::Boolean) return v->Boolean;
    return std::nullopt;
}

// Converting a double outside the range of int64_t is undefined, so NaN becomes 0 and huge values
// or infinities go to the ends. The limit 9.2e18 lies just below 2^63. Under the default rounding
// mode halves go to the even neighbour: 2.5 gives 2, 127.5 gives 128.
int64_t SaturatingRound(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(v));
}

// A font may be given as a name, as a dictionary holding one, or as an index into the first
// "FontSet" found from the root. With FontSet [<< /Name (A) >> << /Name (B) >>] the value 1 gives
// B. An index outside the set gives nothing, and the caller supplies its default.
std::optional<std::string> ResolveFontName(const EngineDataValue* root, const EngineDataValue* value) {
    if (!value) return std::nullopt;
    if (auto text = AsString(value)) return text;
    for (std::string_view key : {"Name", "Font"})
        if (auto text = AsString(FindValue(value, key)); text && !text->empty()) return text;
    if (value->Type != EngineDataValue::Kind::Number) return std::nullopt;
    const int64_t index = SaturatingRound(value->Number);
    const EngineDataValue* set = FindValue(root, "FontSet");
    if (!set || set->Type != EngineDataValue::Kind::Array || index < 0 || index >= int64_t(set->Items.size()))
        return std::nullopt;
    const EngineDataValue* entry = set->Items[static_cast<size_t>(index)].get();
    for (std::string_view key : {"Name", "Font", "FamilyName"})
        if (auto text = AsString(FindValue(entry, key))) return text;
    return std::nullopt;
}

uint8_t ColorComponent(const EngineDataValue* v) {
    double n = v && v->Type == EngineDataValue::Kind::Number ? v->Number : 0;
    // Values up to 1 are taken as fractions and larger ones as levels: 0.5 gives 128, 1 gives 255
    // and 200 stays 200. Anything missing or not a number counts as 0.
    if (n <= 1) n *= 255;
    return static_cast<uint8_t>(std::clamp<int64_t>(SaturatingRound(n), 0, 255));
}

// A colour value: a dictionary holding its values, or the values.
std::optional<Rgba> ColourOf(const EngineDataValue* colour) {
    if (!colour) return std::nullopt;
    const EngineDataValue* values = colour;
    if (colour->Type == EngineDataValue::Kind::Dictionary) values = colour->Get("Values");
    if (!values || values->Type != EngineDataValue::Kind::Array) return std::nullopt;
    const auto& c = values->Items;
    // Four values come alpha first: [1 0.5 0 0] is opaque with red 128, green 0 and blue 0. Three
    // values are red, green and blue, taken as opaque.
    if (c.size() >= 4)
        return Rgba{ColorComponent(c[1].get()), ColorComponent(c[2].get()), ColorComponent(c[3].get()),
                    ColorComponent(c[0].get())};
    if (c.size() == 3)
        return Rgba{ColorComponent(c[0].get()), ColorComponent(c[1].get()), ColorComponent(c[2].get()), 255};
    return std::nullopt;
}

// "Color" is tried only where "FillColor" is absent, not where it is present but unreadable.
std::optional<Rgba> FindColor(const EngineDataValue* node) {
    const EngineDataValue* colour = FindValue(node, "FillColor");
    return ColourOf(colour ? colour : FindValue(node, "Color"));
}

// The outline's width a style sheet gives: none while its stroke is off.
float FindOutlineWidth(const EngineDataValue* sheet) {
    if (!FindBoolean(sheet, "StrokeFlag").value_or(false)) return 0;
    const float width = FindNumber(sheet, "OutlineWidth").value_or(0);
    // Written so that a NaN width gives 0 too, as it fails the comparison.
    return width > 0 ? width : 0;
}

// Searches for parts of words regardless of ASCII case, so "Sample-BoldOblique" gives bold italic.
// A style name, when given, decides alone; the font's name is then not looked at.
TextFontStyle ParseFontStyle(const std::optional<std::string>& style, const std::string& font) {
    const std::string text = Lower(style ? *style : font);
    const bool bold = text.find("bold") != std::string::npos;
    const bool italic = text.find("italic") != std::string::npos || text.find("oblique") != std::string::npos;
    return bold && italic ? TextFontStyle::BoldItalic
           : bold         ? TextFontStyle::Bold
           : italic       ? TextFontStyle::Italic
                          : TextFontStyle::Regular;
}

// A style sheet's style: its FontStyle number, as this program writes it,
// else its faux bold and italic, else what its style name or the font's
// name says.
TextFontStyle ReadFontStyle(const EngineDataValue* sheet, const std::string& font) {
    if (const auto style = FindNumber(sheet, "FontStyle")) {
        // clamp passes NaN through and casting it to int is undefined, so it is replaced first.
        // The cast drops the fraction: 2.9 gives 2.
        const float clamped = std::isnan(*style) ? 0.0f : std::clamp(*style, 0.0f, 3.0f);
        return static_cast<TextFontStyle>(static_cast<int>(clamped));
    }
    const bool bold = FindBoolean(sheet, "FauxBold").value_or(false);
    const bool italic = FindBoolean(sheet, "FauxItalic").value_or(false);
    if (bold || italic)
        return bold && italic ? TextFontStyle::BoldItalic : bold ? TextFontStyle::Bold : TextFontStyle::Italic;
    // Reached when "FontStyle" is absent or not a number; in the latter case it may still be a
    // style name.
    return ParseFontStyle(AsString(FindValue(sheet, "FontStyle")), font);
}

TextAlignment ParseAlignment(const EngineDataValue* v) {
    // Photoshop's numeric codes: 0 left, 1 right, 2 centre, 3 and above justified.
    if (const auto n = AsNumber(v)) {
        // Codes below 0 fall through to left, as does text that is not one of the names below.
        const int64_t code = SaturatingRound(*n);
        return code == 1   ? TextAlignment::Right
               : code == 2 ? TextAlignment::Center
               : code >= 3 ? TextAlignment::Justify
                           : TextAlignment::Left;
    }
    const std::string text = Lower(AsString(v).value_or(""));
    if (text == "center" || text == "centerjustified") return TextAlignment::Center;
    if (text == "right" || text == "rightjustified") return TextAlignment::Right;
    return TextAlignment::Left;
}

// Scans the raw bytes for the text item's key and type instead of walking the descriptor, so it
// also works on blocks whose descriptor cannot be read. After the eight marker bytes come a 32-bit
// count of UTF-16 units and the text: a count of 3 takes the 6 bytes from p + 12. The first marker
// decides; if its text would run past the end, nothing is returned.
std::optional<std::string> ReadPrimaryText(std::span<const uint8_t> bytes) {
    static constexpr std::string_view Marker = "Txt TEXT";
    for (size_t p = 0; p + 12 <= bytes.size(); ++p) {
        if (std::memcmp(bytes.data() + p, Marker.data(), Marker.size()) != 0) continue;
        const uint64_t count = LoadU32BE(bytes.data() + p + 8);
        if (!RangeFits(p + 12, count * 2, bytes.size())) return std::nullopt;
        return Utf16Be(bytes.subspan(p + 12, static_cast<size_t>(count * 2)));
    }
    return std::nullopt;
}

// The text as a text layer holds it: its breaks one LF each (paragraphs end
// in CR in the file), without the breaks and NUL it ended with.
std::string LayerText(const NormalizedLineBreaks& stored) {
    std::string text = FromUtf16(stored.Text);
    while (!text.empty() && (text.back() == '\0' || text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

// Style runs: "StyleRun" pairs its run data with run lengths in UTF-16 units;
// the runs count the text as it was stored, its paragraphs ended by CR (a
// break of CR LF counts two), with the breaks it ended with and the
// terminating return, which the trimmed text no longer holds. The runs are
// moved onto the text with its breaks made one LF each (`stored` maps the
// positions); what they cover past the trimmed text is dropped; a run past
// the stored text is a fault of the file.
void ReadStyleRuns(const EngineDataValue* root, TextData& text, const NormalizedLineBreaks& stored,
                   std::vector<std::string>& diagnostics) {
    // Expects the layer's trimmed text, font, size, tracking and colours to be set already, since
    // runs are cut to the one and fall back on the others.
    const EngineDataValue* styleRun = FindValue(root, "StyleRun");
    if (!styleRun || styleRun->Type != EngineDataValue::Kind::Dictionary) return;
    const EngineDataValue* runs = styleRun->Get("RunArray");
    const EngineDataValue* lengths = styleRun->Get("RunLengthArray");
    if (!runs || !lengths || runs->Type != EngineDataValue::Kind::Array ||
        lengths->Type != EngineDataValue::Kind::Array)
        return;
    // Counted in UTF-16 units like the file's run lengths, not in the bytes of the UTF-8 string.
    const int64_t textLength = static_cast<int64_t>(Utf16Length(text.Text));
    // The stored text's length, and how far runs may reach: the text without
    // the NUL that ends it, and the return that closes it.
    const int64_t storedLength = static_cast<int64_t>(stored.Map.size()) - 1;
    const std::u16string_view lines = stored.Text;
    // For text that is empty or all NUL the search gives npos, and npos + 1 wraps to 0, so every
    // unit counts as a NUL.
    const int64_t nuls = static_cast<int64_t>(lines.size() - (lines.find_last_not_of(u'\0') + 1));
    // For stored "Hi", CR, NUL the length is 4 with one NUL, so runs may reach 4. The extra one
    // admits a closing return that the stored text may lack.
    const int64_t coverable = storedLength - nuls + 1;
    // Where a run starts in the stored text, and how far the file's runs reach.
    int64_t start = 0, reached = 0;
    // For stored A CR LF B CR the trimmed text is A LF B. Runs of 3 and 2 units start at 0 and 3:
    // position 3 maps to 2, and position 5 maps to 4 but is held at the text's length, 3. The runs
    // become 0 to 2 and 2 to 3.
    const auto at = [&](int64_t position) {
        return std::min<int64_t>(stored.Map[static_cast<size_t>(std::min(position, storedLength))], textLength);
    };
    // Data and lengths are paired by index; a surplus in the longer array is ignored.
    const size_t count = std::min(runs->Items.size(), lengths->Items.size());
    for (size_t i = 0; i < count; ++i) {
        // A missing or negative length counts as 0, and the upper bound keeps the running sum far
        // from overflow.
        const int64_t length = std::clamp<int64_t>(SaturatingRound(AsNumber(lengths->Items[i].get()).value_or(0)), 0,
                                                   std::numeric_limits<int32_t>::max());
        reached += length;
        if (reached > coverable) {
            // Runs already added stay, this one and the rest are dropped, and the text is marked
            // as not editable.
            diagnostics.push_back("StyleRun exceeds the UTF-16 text length.");
            text.IsEditable = false;
            return;
        }
        const EngineDataValue* data = runs->Items[i].get();
        TextStyleRun run;
        run.Start = static_cast<int32_t>(at(start));
        // May be 0, for a run that covers only breaks trimmed off the end; such a run is still
        // added.
        run.Length = static_cast<int32_t>(at(start + length) - run.Start);
        // Resolved against the root because the run usually holds just an index, and the font set
        // lies outside it.
        const auto font = ResolveFontName(root, FindValue(data, "Font"));
        run.Font = font.value_or(text.Font);
        run.Size = FindNumber(data, "FontSize").value_or(text.Size);
        run.Tracking = FindNumber(data, "Tracking").value_or(text.Tracking);
        run.BaselineShift = FindNumber(data, "BaselineShift").value_or(text.BaselineShift);
        run.Color = FindColor(data).value_or(text.Color);
        run.StrokeWidth = FindOutlineWidth(data);
        run.StrokeColor = ColourOf(FindValue(data, "StrokeColor")).value_or(text.StrokeColor);
        run.Style = ReadFontStyle(data, text.Font);
        text.StyleRuns.push_back(std::move(run));
        start = reached;
    }
}

}  // namespace

// Looks at this value's own entries only, unlike FindValue. On a value without entries it gives
// null.
const EngineDataValue* EngineDataValue::Get(std::string_view key) const {
    for (const auto& [name, value] : Entries)
        if (name == key) return value.get();
    return nullptr;
}

namespace EngineDataParser {

// Reads one value and ignores bytes after it. Failures are thrown; callers elsewhere can catch
// them as std::runtime_error.
EngineDataValue Parse(std::span<const uint8_t> bytes) {
    Tokenizer tokenizer(bytes);
    EngineDataValue root = tokenizer.ReadValue(0);
    if (root.Type != EngineDataValue::Kind::Dictionary) throw TyShParseError("EngineData root is not a dictionary.");
    return root;
}

}  // namespace EngineDataParser

namespace {

// The first rendered shape's Photoshop cookie, or null.
const EngineDataValue* FirstShapeCookie(const EngineDataValue& engineDict) {
    // Follows one exact path with Get, so a key of the same name elsewhere in the tree cannot be
    // picked up by mistake.
    const EngineDataValue* at = &engineDict;
    for (const char* key : {"Rendered", "Shapes", "Children"})
        if (!(at = at->Get(key))) return nullptr;
    if (at->Items.empty() || !at->Items[0]) return nullptr;
    at = at->Items[0].get();
    for (const char* key : {"Cookie", "Photoshop"})
        if (!(at = at->Get(key))) return nullptr;
    return at;
}

}  // namespace

std::optional<bool> RendersInABox(const EngineDataValue& engineDict) {
    const EngineDataValue* cookie = FirstShapeCookie(engineDict);
    const EngineDataValue* shape = cookie ? cookie->Get("ShapeType") : nullptr;
    // 1 is box type and 0 point type. Anything else is reported as unknown, which lets Parse turn
    // to its other signs.
    if (!shape || shape->Type != EngineDataValue::Kind::Number || (shape->Number != 0 && shape->Number != 1))
        return std::nullopt;
    return shape->Number == 1;
}

std::optional<std::array<float, 4>> TypeBox(const EngineDataValue& engineDict) {
    // Comparing the optional with true turns away both unknown and point type. Past this test the
    // cookie is known to exist, so the next line uses it unchecked.
    if (RendersInABox(engineDict) != true) return std::nullopt;
    const EngineDataValue* bounds = FirstShapeCookie(engineDict)->Get("BoxBounds");
    if (!bounds || bounds->Items.size() != 4) return std::nullopt;
    std::array<float, 4> box{};
    for (size_t i = 0; i < 4; ++i) {
        if (!bounds->Items[i] || !std::isfinite(bounds->Items[i]->Number) || std::fabs(bounds->Items[i]->Number) > 1e7)
            return std::nullopt;
        box[i] = static_cast<float>(bounds->Items[i]->Number);
    }
    // The order is left, top, right, bottom. An inverted box is refused; one of zero width or
    // height passes.
    if (!(box[2] >= box[0] && box[3] >= box[1])) return std::nullopt;
    return box;
}

// The length of one transformed axis, which a rotation leaves alone: (0, 2) gives 2, and (-0.6,
// 0.8) gives 1. Degenerate scales give 1, so the result is never zero and can be divided by.
float TypeSizeScale(double yx, double yy) {
    const double scale = std::hypot(yx, yy);
    // A transform within a thousandth of the unit sets type as its data does.
    if (!std::isfinite(scale) || scale < 1e-3 || scale > 1e3 || std::fabs(scale - 1) < 1e-3) return 1;
    return static_cast<float>(scale);
}

namespace {

// The file's tracking, in thousandths of the size, as the pixels the text
// keeps it in. This program's earlier writer, whose engine data opens on one
// line, wrote the pixels themselves.
void TrackingInPixels(TextData& text, std::span<const uint8_t> block) {
    constexpr std::string_view EarlierOpening = "<< /EngineDict << /Editor << /Text (";
    if (std::string_view(reinterpret_cast<const char*>(block.data()), block.size()).find(EarlierOpening) !=
        std::string_view::npos)
        return;
    // A tracking of 50 at size 24 becomes 1.2 pixels. This must follow ReadStyleRuns: runs without
    // tracking of their own inherit the layer's, and would be converted twice if it were already
    // in pixels.
    text.Tracking *= text.Size / 1000;
    for (TextStyleRun& run : text.StyleRuns) run.Tracking *= run.Size / 1000;
}

}  // namespace

namespace TyShParser {

// Text is set in the result only once everything has been read, or by the fallback at the end. A
// caller can therefore get diagnostics and no text.
TyShParseResult Parse(std::span<const uint8_t> bytes, std::string_view fallbackText) {
    TyShParseResult result;
    std::vector<std::string>& diagnostics = result.Diagnostics;
    try {
        BinaryReader reader(bytes);
        const uint16_t version = reader.ReadU16();
        if (version != 1) {
            // Returns at once, so a block of another version is not tried as an earlier payload
            // either.
            diagnostics.push_back("Unsupported TySh version " + std::to_string(version) + ".");
            return result;
        }
        double t[6];
        // A point (x, y) lands at (t[0]x + t[2]y + t[4], t[1]x + t[3]y + t[5]).
        for (double& v : t) v = reader.ReadDouble();
        // These two version numbers, like the pair before the warp descriptor, are not checked,
        // but must be read to reach what follows.
        reader.ReadU16();
        reader.ReadU32();
        const std::shared_ptr<TyShValue> textDescriptor = reader.Descriptor();
        reader.ReadU16();
        reader.ReadU32();
        const std::shared_ptr<TyShValue> warpDescriptor = reader.Descriptor();
        int32_t box[4];
        for (int32_t& v : box) v = static_cast<int32_t>(reader.ReadU32());

        bool editable = true;
        std::optional<EngineDataValue> engine;
        const TyShValue* engineValue = FindTyShValue(textDescriptor.get(), "EngineData");
        if (engineValue && engineValue->RawData) {
            try {
                // Caught here and not by the outer handler, so that broken engine data costs only
                // editability: the text item, transform and box are still used, with defaults for
                // the rest.
                engine = EngineDataParser::Parse(*engineValue->RawData);
            } catch (const TyShParseError& error) {
                diagnostics.push_back(std::string("EngineData parse failed: ") + error.what());
                editable = false;
            }
        } else {
            diagnostics.push_back("TySh text descriptor has no EngineData value.");
            editable = false;
        }
        const EngineDataValue* root = engine ? &*engine : nullptr;

        TextData text;
        std::optional<std::string> primary = ReadPrimaryText(bytes);
        if (!primary) primary = AsString(FindValue(root, "Text"));
        // The descriptor's own text comes first, then the engine data's, then the caller's
        // fallback.
        const NormalizedLineBreaks stored = NormalizeLineBreaks(ToUtf16(primary ? *primary : fallbackText));
        text.Text = LayerText(stored);
        // The lookups accept a null root, so without engine data the text comes out as Arial, 24,
        // black. The font must be set before the style is read, as its name is the last resort
        // there.
        text.Font = ResolveFontName(root, FindValue(root, "Font")).value_or("Arial");
        text.Size = FindNumber(root, "FontSize").value_or(24);
        text.Color = FindColor(root).value_or(Rgba{0, 0, 0, 255});
        text.FontStyle = ReadFontStyle(root, text.Font);
        text.StrokeWidth = FindOutlineWidth(root);
        if (const auto outline = ColourOf(FindValue(root, "StrokeColor"))) text.StrokeColor = *outline;
        text.Tracking = FindNumber(root, "Tracking").value_or(0);
        text.Leading = FindNumber(root, "Leading").value_or(0);
        // The shape the engine data renders says point or box; files that
        // render none are told by their text type and runs. Every file that
        // styles paragraphs has paragraph runs, point type too.
        const EngineDataValue* engineDict = root ? root->Get("EngineDict") : nullptr;
        const std::optional<bool> boxed = engineDict ? RendersInABox(*engineDict) : std::nullopt;
        const std::string textType = Lower(AsString(FindValue(root, "TextType")).value_or(""));
        text.LayoutKind =
            boxed.value_or(textType.find("paragraph") != std::string::npos || FindValue(root, "ParagraphRun"))
                ? TextLayoutKind::Paragraph
                : TextLayoutKind::Point;
        text.Alignment = ParseAlignment(FindValue(root, "Justification"));
        const std::string orientation = Lower(AsString(FindValue(root, "Orientation")).value_or(""));
        text.Orientation =
            orientation.find("vert") != std::string::npos ? TextOrientation::Vertical : TextOrientation::Horizontal;
        // The descriptor can only turn the text vertical; any other value leaves what the engine
        // data said.
        if (const TyShValue* ornt = FindTyShValue(textDescriptor.get(), "Ornt"); ornt && ornt->Text == "Vert")
            text.Orientation = TextOrientation::Vertical;
        // The transform's translation is the file's origin, not the renderer's anchor;
        // PsdTextOrigin::AnchorOf converts from one to the other.
        text.X = static_cast<float>(t[4]);
        text.Y = static_cast<float>(t[5]);
        // In degrees, from the direction of the transformed x axis: t[0] = 0 and t[1] = 1 give 90.
        text.Angle = static_cast<float>(std::atan2(t[1], t[0]) * 180 / 3.14159265358979323846);
        // Subtracted in 64 bits, as the difference of two 32-bit edges can overflow. An inverted
        // box gets size 0.
        text.BoxWidth = static_cast<float>(std::max<int64_t>(0, int64_t{box[2]} - box[0]));
        text.BoxHeight = static_cast<float>(std::max<int64_t>(0, int64_t{box[3]} - box[1]));
        // Paragraph type's box as rendered, placed by the transform: X and Y
        // become its corner.
        if (const std::optional<std::array<float, 4>> rendered = engineDict ? TypeBox(*engineDict) : std::nullopt) {
            const auto [left, top, right, bottom] = *rendered;
            text.BoxWidth = right - left;
            text.BoxHeight = bottom - top;
            text.X = static_cast<float>(t[0] * left + t[2] * top + t[4]);
            text.Y = static_cast<float>(t[1] * left + t[3] * top + t[5]);
            // Type that its transform narrows is set wider than the file draws
            // it, in a box as much wider, which grows about the point its
            // alignment keeps.
            const double across = TypeSizeScale(t[0], t[1]);
            const double kept = text.Alignment == TextAlignment::Center  ? 0.5
                                : text.Alignment == TextAlignment::Right ? 1
                                                                         : 0;
            // For a box from 0 to 100 with t[0] = 0.5 and t[3] = 1 the file draws 0 to 50.
            // Centred, spare is 100 * (1 - 0.5) * 0.5 / 0.5 = 50 and X moves by 0.5 * 50 to -25,
            // so the box of width 100 keeps its centre at 25. Set right, X is -50 and the right
            // edge stays at 50.
            const double spare = (right - left) * (TypeSizeScale(t[2], t[3]) - across) * kept / across;
            text.X -= static_cast<float>(t[0] * spare);
            text.Y -= static_cast<float>(t[1] * spare);
        }
        // Has to come before ReadStyleRuns, which may clear the flag.
        text.IsEditable = editable;
        ReadStyleRuns(root, text, stored, diagnostics);
        TrackingInPixels(text, bytes);
        // Type drawn larger by its transform is set at the size it is drawn.
        text.ScaleMeasures(TypeSizeScale(t[2], t[3]));
        const TyShValue* style = FindTyShValue(warpDescriptor.get(), "warpStyle");
        // Both spellings of the key are accepted.
        if (!style) style = FindTyShValue(warpDescriptor.get(), "WarpStyle");
        if (style) {
            TextWarpData warp;
            warp.Kind = style->Text.value_or("");
            warp.Bend = FindTyShNumber(warpDescriptor.get(), "warpValue").value_or(0);
            warp.Horizontal = FindTyShNumber(warpDescriptor.get(), "warpPerspective").value_or(0);
            warp.Vertical = FindTyShNumber(warpDescriptor.get(), "warpPerspectiveOther").value_or(0);
            // The warp is kept with an empty kind, and only the diagnostic tells of it.
            if (warp.Kind.empty()) diagnostics.push_back("TySh warp style has no readable name.");
            text.Warp = std::move(warp);
        }
        // Copied after the last message is added, so the text and the result carry the same list.
        text.ParseDiagnostics = diagnostics;
        result.IsEditable = text.IsEditable;
        result.Text = std::move(text);
        return result;
    } catch (const TyShParseError& error) {
        diagnostics.push_back(error.what());
    }
    // What earlier versions of this system wrote: no readable descriptor, but
    // the transform at its fixed place and the text item.
    const std::optional<std::string> primary = bytes.size() > 49 ? ReadPrimaryText(bytes) : std::nullopt;
    if (!primary) return result;
    TextData text;
    text.Text = LayerText(NormalizeLineBreaks(ToUtf16(*primary)));
    // The version takes two bytes and each number eight, so t[i] lies at 2 + 8i. The last one
    // used, at 42, ends at byte 50, which the size test above guarantees.
    const auto at = [&](size_t offset) { return std::bit_cast<double>(LoadU64BE(bytes.data() + offset)); };
    text.X = static_cast<float>(at(34));
    text.Y = static_cast<float>(at(42));
    text.Angle = static_cast<float>(std::atan2(at(10), at(2)) * 180 / 3.14159265358979323846);
    // Searched byte for byte: keys and numbers are ASCII.
    const std::string payload(bytes.begin(), bytes.end());
    // Takes the number after the first occurrence of the key, so "/FontSize 24.5" gives 24.5.
    // Without a number there it gives nothing and the caller's default applies.
    auto legacyNumber = [&](std::string_view key) -> std::optional<float> {
        size_t p = payload.find(key);
        if (p == std::string::npos) return std::nullopt;
        p += key.size();
        while (p < payload.size() && std::isspace(static_cast<unsigned char>(payload[p]))) ++p;
        size_t end = p;
        while (end < payload.size() && (std::isdigit(static_cast<unsigned char>(payload[end])) ||
                                        std::string_view("+-.eE").find(payload[end]) != std::string_view::npos))
            ++end;
        float v = 0;
        // Steps over a plus sign, which from_chars would reject.
        const char* begin = payload.data() + p + (p < end && payload[p] == '+' ? 1 : 0);
        const auto [stop, error] = std::from_chars(begin, payload.data() + end, v);
        if (error != std::errc() || begin == payload.data() + end) return std::nullopt;
        return v;
    };
    text.Font = "Arial";
    if (const size_t name = payload.find("/Name ("); name != std::string::npos)
        if (const size_t close = payload.find(')', name + 7); close != std::string::npos) {
            // 7 is the length of "/Name (", so the span runs from the first byte of the name to
            // just before the first closing parenthesis.
            const std::span<const uint8_t> raw = bytes.subspan(name + 7, close - name - 7);
            std::string font = raw.size() >= 2 && raw[0] == 0xFE && raw[1] == 0xFF
                                   ? Utf16Be(raw.subspan(2))
                                   : std::string(raw.begin(), raw.end());
            // The explicit length 5 keeps the NUL in the set of trimmed characters; as a plain C
            // string it would end before it.
            const size_t first = font.find_first_not_of(std::string(" \t\r\n\0", 5));
            const size_t last = font.find_last_not_of(std::string(" \t\r\n\0", 5));
            font = first == std::string::npos ? "" : font.substr(first, last - first + 1);
            if (!font.empty()) text.Font = font;
        }
    text.Size = legacyNumber("/FontSize").value_or(24);
    const int style = static_cast<int>(std::clamp(legacyNumber("/FontStyle").value_or(0), 0.0f, 3.0f));
    // A style of 0 is treated like a missing one, and the font's name decides.
    text.FontStyle = style != 0 ? static_cast<TextFontStyle>(style) : ParseFontStyle(std::nullopt, text.Font);
    text.Tracking = legacyNumber("/Tracking").value_or(0);
    text.Leading = legacyNumber("/Leading").value_or(0);
    text.LayoutKind = static_cast<TextLayoutKind>(std::clamp(legacyNumber("/LayoutKind").value_or(0), 0.0f, 1.0f));
    text.BoxWidth = std::max(0.0f, legacyNumber("/BoxWidth").value_or(0));
    text.BoxHeight = std::max(0.0f, legacyNumber("/BoxHeight").value_or(0));
    text.Color = Rgba{0, 0, 0, 255};
    text.IsEditable = true;
    // Added after the message of the failure that led here, so both are reported.
    diagnostics.push_back("Legacy ZAMO TySh payload detected; Photoshop descriptor fields are unavailable.");
    text.ParseDiagnostics = diagnostics;
    result.IsEditable = true;
    result.Text = std::move(text);
    return result;
}

// Parses the kept raw block again and compares the outcome with the text's present settings. Gives
// false when there is no block or it yields no text.
bool IsAsRead(const TextData& text, std::optional<PointF> origin) {
    if (!text.TyShRaw) return false;
    // With an empty fallback, a block that holds no text of its own compares as empty text.
    const TyShParseResult read = Parse(*text.TyShRaw, "");
    if (!read.Text) return false;
    const auto settings = [](const TextData& t) {
        // Ties references, so nothing is copied, and compares exactly. The position is left out
        // because it has its own test below.
        return std::tie(t.Text, t.Font, t.Size, t.Color, t.Angle, t.Alignment, t.Orientation, t.LayoutKind, t.BoxWidth,
                        t.BoxHeight, t.FontStyle, t.Leading, t.Tracking, t.StyleRuns, t.Warp);
    };
    if (settings(*read.Text) != settings(text)) return false;
    if (!origin) return read.Text->X == text.X && read.Text->Y == text.Y;
    // The origin is worked out again from the anchor the file's gave.
    constexpr float Within = 0.01f;
    // Recomputing goes through float arithmetic, so an exact match cannot be expected: 100.004
    // still matches 100, 100.02 does not.
    return std::fabs(read.Text->X - origin->X) <= Within && std::fabs(read.Text->Y - origin->Y) <= Within;
}

}  // namespace TyShParser

}  // namespace zamo::psd

/*
 * Converts adjustments to and from JSON in two forms. The tagged form is an object whose one
 * member is named after the adjustment's kind and holds its values; the raw form is an array of
 * two byte lists, a key and its data. One tag table serves both directions, and the writer's and
 * reader's switches have to agree on member names and on the order of numbers inside arrays.
 * Readers return nullopt for input that is no adjustment of their form, and report through
 * JsonPath::Fail when a recognised one holds a value of the wrong shape. Missing members mostly
 * keep a default.
 */
#include "io/native/AdjustmentJson.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zamo::NativeJson {

namespace {

struct Tag {
    std::string_view name;
    AdjustmentKind kind;
};

// These names are what documents store, so a renamed entry makes existing adjustments of that kind
// read as nullopt. A new kind needs an entry here and a case in both switches: with an entry alone
// it would fall to the default branches and keep only brightness and contrast.
constexpr std::array<Tag, 10> Tags = {{
    {"Curves", AdjustmentKind::Curves},
    {"GradientMap", AdjustmentKind::GradientMap},
    {"HueSaturation", AdjustmentKind::HueSaturation},
    {"BrightnessContrast", AdjustmentKind::BrightnessContrast},
    {"PhotoFilter", AdjustmentKind::PhotoFilter},
    {"Vibrance", AdjustmentKind::Vibrance},
    {"ColorBalance", AdjustmentKind::ColorBalance},
    {"ChannelMixer", AdjustmentKind::ChannelMixer},
    {"SelectiveColor", AdjustmentKind::SelectiveColor},
    {"BlackWhite", AdjustmentKind::BlackWhite},
}};

// The fallback name belongs with the default branch in WriteAdjustment: a kind without an entry is
// written under this tag with brightness and contrast values, so tag and contents still match.
std::string_view TagOf(AdjustmentKind kind) {
    for (const Tag& tag : Tags)
        if (tag.kind == kind) return tag.name;
    return "BrightnessContrast";
}

// A table that is absent and one that is present but empty both reach WriteByteNumbers as an empty
// span, so the output doesn't tell them apart.
void WriteTable(JsonWriter& w, std::string_view key, const std::optional<std::vector<uint8_t>>& table) {
    w.Key(key);
    WriteByteNumbers(w, table ? std::span<const uint8_t>(*table) : std::span<const uint8_t>());
}

// A missing key and a value for which ReadByteNumbers returns nothing both end as an empty vector.
// The length isn't checked here.
std::vector<uint8_t> ReadTable(const JsonValue& payload, const JsonPath& path, std::string_view key) {
    const JsonValue* v = payload.FindLast(key);
    if (v == nullptr) return {};
    return ReadByteNumbers(*v, path.Member(key)).value_or(std::vector<uint8_t>{});
}

// The fallback stands in for a missing key only. A member that is present, even as null, goes to
// read, which decides whether to accept it.
template <typename T, typename Read>
T ReadOr(const JsonValue& payload, const JsonPath& path, std::string_view key, T fallback, Read read) {
    const JsonValue* v = payload.FindLast(key);
    return v == nullptr ? fallback : read(*v, path.Member(key));
}

// A missing key gives 0.
int32_t ReadInt(const JsonValue& payload, const JsonPath& path, std::string_view key) {
    return ReadOr<int32_t>(payload, path, key, 0, ReadInteger<int32_t>);
}

// A whole number 0..255.
// An array of exactly `count` integers.
std::vector<int32_t> ReadInts(const JsonValue& v, const JsonPath& path, size_t count) {
    // Callers index the result or copy it into arrays of fixed size, so the count has to be
    // settled here. Fail must not return, or the code below would go on with the wrong length.
    if (!v.IsArray() || v.Items().size() != count)
        path.Fail(v, "Expected an array of " + std::to_string(count) + " integers");
    std::vector<int32_t> out;
    // Each element gets its own path, so a failure points at the number at fault and not just at
    // the array.
    for (size_t i = 0; i < count; ++i) out.push_back(ReadInteger<int32_t>(v.Items()[i], path.Item(i)));
    return out;
}

// N comes from the field's type here and in ReadIntsInto, so the length written is the length the
// reader demands. Resizing such a field makes arrays already stored fail to read.
template <size_t N>
void WriteInts(JsonWriter& w, std::string_view key, const std::array<int32_t, N>& values) {
    w.Key(key).StartArray();
    for (int32_t v : values) w.Int(v);
    w.EndArray();
}

// Nests one array per row: two rows of three come out as [[1,2,3],[4,5,6]], the shape ReadRowsInto
// checks.
template <size_t N, size_t M>
void WriteRows(JsonWriter& w, std::string_view key, const std::array<std::array<int32_t, N>, M>& rows) {
    w.Key(key).StartArray();
    for (const auto& row : rows) {
        w.StartArray();
        for (int32_t v : row) w.Int(v);
        w.EndArray();
    }
    w.EndArray();
}

// The array under key, when present, of exactly N integers.
template <size_t N>
void ReadIntsInto(const JsonValue& payload, const JsonPath& path, std::string_view key, std::array<int32_t, N>& into) {
    // Without the key the target keeps the values the Adjustment was constructed with. The numbers
    // are read into a temporary first, so a failure leaves the target untouched.
    if (const JsonValue* v = payload.FindLast(key)) {
        const std::vector<int32_t> read = ReadInts(*v, path.Member(key), N);
        std::copy(read.begin(), read.end(), into.begin());
    }
}

// The array under key, when present, of exactly M rows of N integers.
template <size_t N, size_t M>
void ReadRowsInto(const JsonValue& payload, const JsonPath& path, std::string_view key,
                  std::array<std::array<int32_t, N>, M>& into) {
    const JsonValue* v = payload.FindLast(key);
    if (v == nullptr) return;
    const JsonPath p = path.Member(key);
    // The number of rows is checked before the loop indexes them; ReadInts then checks the length
    // of each row.
    if (!v->IsArray() || v->Items().size() != M) p.Fail(*v, "Expected an array of " + std::to_string(M) + " rows");
    for (size_t k = 0; k < M; ++k) {
        const std::vector<int32_t> row = ReadInts(v->Items()[k], p.Item(k), N);
        std::copy(row.begin(), row.end(), into[k].begin());
    }
}

// Checks the type first, so a string or null gets a message about the raw adjustment; the number
// itself is left to ReadInteger.
uint8_t ReadRawByte(const JsonValue& v, const JsonPath& path) {
    if (!v.IsNumber()) path.Fail(v, "Expected a number in the raw adjustment");
    return ReadInteger<uint8_t>(v, path);
}

}  // namespace

void WriteAdjustment(JsonWriter& w, const Adjustment& a) {
    w.StartObject();
    // Gives, for example, {"Vibrance":{"vibrance":10,"saturation":5}}: the outer key alone tells
    // the reader which kind the inner values belong to.
    w.Key(TagOf(a.Kind));
    w.StartObject();
    switch (a.Kind) {
        case AdjustmentKind::Curves:
        case AdjustmentKind::GradientMap:
            WriteTable(w, "lut_r", a.LutR);
            WriteTable(w, "lut_g", a.LutG);
            WriteTable(w, "lut_b", a.LutB);
            break;
        case AdjustmentKind::HueSaturation:
            w.Key("hue").Int(a.Hue);
            w.Key("saturation").Int(a.Saturation);
            w.Key("lightness").Int(a.Lightness);
            // Only when used, so plain hue/saturation reads as before.
            if (a.Colorize) {
                // The key's presence is itself the flag: the reader turns Colorize on whenever it
                // finds it, so it must not be written with Colorize off.
                w.Key("colorize").StartArray();
                for (int32_t v : {a.ColorizeHue, a.ColorizeSaturation, a.ColorizeLightness}) w.Int(v);
                w.EndArray();
            }
            if (!a.HueRanges.empty()) {
                w.Key("ranges").StartArray();
                for (const HueSaturationRange& r : a.HueRanges) {
                    w.StartArray();
                    // The reader assigns these seven numbers by position, so their order is part
                    // of the format.
                    for (int32_t v : {r.BeginRamp, r.Begin, r.End, r.EndRamp, r.Hue, r.Saturation, r.Lightness})
                        w.Int(v);
                    w.EndArray();
                }
                w.EndArray();
            }
            break;
        case AdjustmentKind::PhotoFilter:
            // Left out when unset, so the reader leaves the colour unset too.
            if (a.FilterColor) WriteTable(w, "filter_color", a.FilterColor);
            w.Key("density").Int(a.Density);
            w.Key("preserve_luminosity").Bool(a.PreserveLuminosity);
            break;
        case AdjustmentKind::Vibrance:
            w.Key("vibrance").Int(a.Vibrance);
            // The same member name as in HueSaturation, but a separate field; the tag keeps the
            // two apart.
            w.Key("saturation").Int(a.VibranceSaturation);
            break;
        case AdjustmentKind::ColorBalance:
            WriteInts(w, "shadows", a.ShadowsBalance);
            WriteInts(w, "midtones", a.MidtonesBalance);
            WriteInts(w, "highlights", a.HighlightsBalance);
            w.Key("preserve_luminosity").Bool(a.PreserveLuminosity);
            break;
        case AdjustmentKind::ChannelMixer:
            WriteRows(w, "rows", a.MixerRows);
            w.Key("monochrome").Bool(a.Monochrome);
            WriteInts(w, "gray", a.MixerGrayRow);
            break;
        case AdjustmentKind::SelectiveColor:
            WriteRows(w, "inks", a.SelectiveInks);
            w.Key("absolute").Bool(a.SelectiveAbsolute);
            break;
        case AdjustmentKind::BlackWhite: {
            WriteInts(w, "weights", a.BlackWhiteWeights);
            w.Key("use_tint").Bool(a.UseTint);
            // Copied to a vector because WriteTable takes one. The colour is written even with
            // UseTint off, so it survives a save while the tint is disabled.
            const std::vector<uint8_t> tint(a.TintColor.begin(), a.TintColor.end());
            WriteTable(w, "tint_color", tint);
            break;
        }
        default:
            w.Key("brightness");
            WriteCompactFloat(w, a.Brightness);
            w.Key("contrast");
            WriteCompactFloat(w, a.Contrast);
            // Only when set, so documents of the current formulas read as before.
            if (a.UseLegacy) w.Key("use_legacy").Bool(true);
            break;
    }
    w.EndObject();
    w.EndObject();
}

std::optional<Adjustment> ReadAdjustment(const JsonValue& v, const JsonPath& path) {
    if (!v.IsObject()) return std::nullopt;
    // The first member with a known tag decides and later ones are ignored; unknown members are
    // skipped. So {"Other":1,"Vibrance":{}} reads as Vibrance with its defaults.
    for (const JsonMember& m : v.Members()) {
        for (const Tag& tag : Tags) {
            if (m.Key != tag.name) continue;
            // A null under a known tag ends the search, even if another known tag follows.
            if (m.Value.IsNull()) return std::nullopt;
            const JsonPath p = path.Member(m.Key);
            if (!m.Value.IsObject()) p.Fail(m.Value, "Expected an object for the adjustment's values");
            Adjustment a;
            a.Kind = tag.kind;
            switch (tag.kind) {
                case AdjustmentKind::Curves:
                case AdjustmentKind::GradientMap:
                    a.LutR = ReadTable(m.Value, p, "lut_r");
                    a.LutG = ReadTable(m.Value, p, "lut_g");
                    a.LutB = ReadTable(m.Value, p, "lut_b");
                    break;
                case AdjustmentKind::HueSaturation:
                    a.Hue = ReadInt(m.Value, p, "hue");
                    a.Saturation = ReadInt(m.Value, p, "saturation");
                    a.Lightness = ReadInt(m.Value, p, "lightness");
                    if (const JsonValue* colorize = m.Value.FindLast("colorize")) {
                        // Any value but an array of three fails here, so a null or false doesn't
                        // mean "off"; leaving the key out does.
                        const std::vector<int32_t> v = ReadInts(*colorize, p.Member("colorize"), 3);
                        a.Colorize = true;
                        a.ColorizeHue = v[0], a.ColorizeSaturation = v[1], a.ColorizeLightness = v[2];
                    }
                    if (const JsonValue* ranges = m.Value.FindLast("ranges")) {
                        const JsonPath rp = p.Member("ranges");
                        if (!ranges->IsArray()) rp.Fail(*ranges, "Expected an array of hue ranges");
                        for (size_t k = 0; k < ranges->Items().size(); ++k) {
                            const std::vector<int32_t> v = ReadInts(ranges->Items()[k], rp.Item(k), 7);
                            // Filled by position, in the order WriteAdjustment lists the fields.
                            a.HueRanges.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
                        }
                    }
                    break;
                case AdjustmentKind::PhotoFilter:
                    if (const JsonValue* color = m.Value.FindLast("filter_color"))
                        a.FilterColor = ReadByteNumbers(*color, p.Member("filter_color"));
                    a.Density = ReadInt(m.Value, p, "density");
                    a.PreserveLuminosity = ReadOr<bool>(m.Value, p, "preserve_luminosity", false, ReadBool);
                    break;
                case AdjustmentKind::Vibrance:
                    a.Vibrance = ReadInt(m.Value, p, "vibrance");
                    a.VibranceSaturation = ReadInt(m.Value, p, "saturation");
                    break;
                case AdjustmentKind::ColorBalance:
                    ReadIntsInto(m.Value, p, "shadows", a.ShadowsBalance);
                    ReadIntsInto(m.Value, p, "midtones", a.MidtonesBalance);
                    ReadIntsInto(m.Value, p, "highlights", a.HighlightsBalance);
                    a.PreserveLuminosity = ReadOr<bool>(m.Value, p, "preserve_luminosity", false, ReadBool);
                    break;
                case AdjustmentKind::ChannelMixer:
                    ReadRowsInto(m.Value, p, "rows", a.MixerRows);
                    a.Monochrome = ReadOr<bool>(m.Value, p, "monochrome", false, ReadBool);
                    ReadIntsInto(m.Value, p, "gray", a.MixerGrayRow);
                    break;
                case AdjustmentKind::SelectiveColor:
                    ReadRowsInto(m.Value, p, "inks", a.SelectiveInks);
                    a.SelectiveAbsolute = ReadOr<bool>(m.Value, p, "absolute", false, ReadBool);
                    break;
                case AdjustmentKind::BlackWhite:
                    ReadIntsInto(m.Value, p, "weights", a.BlackWhiteWeights);
                    a.UseTint = ReadOr<bool>(m.Value, p, "use_tint", false, ReadBool);
                    if (const JsonValue* tint = m.Value.FindLast("tint_color")) {
                        const JsonPath tp = p.Member("tint_color");
                        const std::optional<std::vector<uint8_t>> read = ReadByteNumbers(*tint, tp);
                        // TintColor has a fixed size and the copy below does no bounds check, so
                        // exactly three bytes must have been read.
                        if (!read || read->size() != 3) tp.Fail(*tint, "Expected an array of 3 bytes");
                        std::copy(read->begin(), read->end(), a.TintColor.begin());
                    }
                    break;
                default:
                    a.Brightness = ReadOr<float>(m.Value, p, "brightness", 0.0f, ReadFloat);
                    a.Contrast = ReadOr<float>(m.Value, p, "contrast", 0.0f, ReadFloat);
                    a.UseLegacy = ReadOr<bool>(m.Value, p, "use_legacy", false, ReadBool);
                    break;
            }
            return a;
        }
    }
    return std::nullopt;
}

// The key should be four bytes long: ReadRawAdjustment returns nullopt for any other length.
void WriteRawAdjustment(JsonWriter& w, std::span<const uint8_t> key, std::span<const uint8_t> data) {
    w.StartArray();
    WriteByteNumbers(w, key);
    WriteByteNumbers(w, data);
    w.EndArray();
}

// An array that is too short, or a key that isn't four bytes, gives nullopt, while a key that
// isn't an array or an element that isn't a number fails with its path. [[1,2,3,4],[7]] gives that
// key and one data byte; [[1,2,3],[7]] gives nullopt. Items after the second are ignored.
std::optional<RawAdjustment> ReadRawAdjustment(const JsonValue& v, const JsonPath& path) {
    if (!v.IsArray() || v.Items().size() < 2) return std::nullopt;
    const JsonValue& keyValue = v.Items()[0];
    const JsonPath keyPath = path.Item(0);
    if (!keyValue.IsArray()) keyPath.Fail(keyValue, "Expected an array for the raw adjustment's key");
    RawAdjustment raw;
    for (size_t i = 0; i < keyValue.Items().size(); ++i) {
        // A fifth byte ends the attempt before it is looked at.
        if (i == 4) return std::nullopt;
        // The first four elements are read before the length is known, so a bad one among them
        // fails even when the key is too long.
        raw.Key.push_back(ReadRawByte(keyValue.Items()[i], keyPath.Item(i)));
    }
    // Only shorter keys get this far; longer ones have already returned from the loop.
    if (raw.Key.size() != 4) return std::nullopt;
    const JsonValue& dataValue = v.Items()[1];
    // Data that isn't an array, null included, is accepted and leaves Data empty.
    if (dataValue.IsArray()) {
        const JsonPath dataPath = path.Item(1);
        raw.Data.reserve(dataValue.Items().size());
        for (size_t i = 0; i < dataValue.Items().size(); ++i)
            raw.Data.push_back(ReadRawByte(dataValue.Items()[i], dataPath.Item(i)));
    }
    return raw;
}

}  // namespace zamo::NativeJson

/*
 * Turns raw effect records and descriptor entries into colours, contours, gradients and plain
 * values. The byte readers take a span and a position and answer with a fixed default when the
 * bytes do not fit; the descriptor getters answer with none or null when a key is absent or of an
 * unusable type, so callers choose their own defaults. Colours of every model end in one 8-bit
 * form: records go through ReadPsdColor, descriptor objects through ColorObject, and both share
 * the HSB, CMYK and Lab conversions. ParseGradientFromEntries and ParseContourFromKey are built on
 * these getters. Nothing here keeps state between calls but the constant preset table.
 */
#include "io/psd/PsdEffectFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Unicode.h"
#include "io/psd/PsdAdjustments.h"

namespace zamo::psd::DescriptorAccessors {

namespace {

// The position is compared with the size first, so the subtraction cannot wrap below zero. Adding
// position and width instead could overflow for a huge position and wrongly pass.
bool Fits(std::span<const uint8_t> data, uint64_t position, uint64_t width) {
    return position <= data.size() && data.size() - position >= width;
}

// Fractions are cut off, not rounded: 127.9 gives 127. NaN needs its own test because std::clamp
// lets it through and converting it to an integer is undefined.
uint8_t Channel(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Reads any numeric field type as a double and drops the unit. A 32-bit long is taken as unsigned,
// so -1 comes out as 4294967295; callers that need the sign must look for int32_t before calling
// this, as LongAt, ReadPercents and DescGetAngle do.
std::optional<double> Number(const DescriptorField& f) {
    if (const auto* u = f.As<UnitFloatStructure>()) return u->Value;
    if (const auto* d = f.As<double>()) return *d;
    if (const auto* i = f.As<int32_t>()) return static_cast<double>(static_cast<uint32_t>(*i));
    if (const auto* l = f.As<FieldLargeInteger>()) return static_cast<double>(l->Value);
    return std::nullopt;
}

std::optional<double> NumberAt(const DescriptorStructure& d, std::string_view key) {
    const DescriptorField* f = d.Find(key);
    return f ? Number(*f) : std::nullopt;
}

// Saturating truncations toward zero; NaN gives 0.
uint32_t ToU32(double v) {
    // The range tests come before the cast because converting a double outside the target range is
    // undefined.
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(v);
}

int32_t ToI32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Strips nulls at either end as well as whitespace, so a stored terminator does not become part of
// a name. Nulls inside the text stay.
std::string TrimText(std::string_view s) {
    s = Trim(s);
    while (!s.empty() && s.front() == '\0') s.remove_prefix(1);
    while (!s.empty() && s.back() == '\0') s.remove_suffix(1);
    return std::string(s);
}

// Red, green and blue from the channels of an RGB object, in entry order,
// and from the channels of objects directly inside it.
void ApplyRgbChannels(const DescriptorStructure& c, EffectColor& color, bool nested) {
    // Only plain doubles count as channels; unit floats and longs are passed over. When a channel
    // occurs twice the later entry wins, and channels that are not found keep what the caller put
    // in the colour. The inner call passes false for nested, which limits the descent to one
    // level.
    for (const std::string& key : c.Keys) {
        if (const DescriptorStructure* inner = nested ? c.Child(key) : nullptr) ApplyRgbChannels(*inner, color, false);
        const auto* v = c.Get<double>(key);
        if (!v) continue;
        if (key == "Rd  " || key == "R   ")
            color[0] = Channel(*v);
        else if (key == "Grn " || key == "G   ")
            color[1] = Channel(*v);
        else if (key == "Bl  " || key == "B   ")
            color[2] = Channel(*v);
    }
}

// Hue is in degrees, saturation and brightness in percent. The hue picks one of six 60-degree
// sectors: 120 with 100 and 100 gives h = 2, c = 1, x = 0 and m = 0, so green alone is 1 and the
// result is 0, 255, 0.
EffectColor FromHsb(double hue, double saturation, double brightness) {
    // The second fmod brings negative hues into range: -30 becomes 330, which is h = 5.5 and falls
    // in the default sector.
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60.0;
    const double s = std::clamp(saturation / 100.0, 0.0, 1.0), v = std::clamp(brightness / 100.0, 0.0, 1.0);
    const double c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1)), m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    auto byte = [&](double u) { return static_cast<uint8_t>(std::lround((u + m) * 255.0)); };
    return {byte(r), byte(g), byte(b), 255};
}

// Each key must be present and hold a number; a key with text or an object counts as missing.
bool HasAll(const DescriptorStructure& c, std::initializer_list<std::string_view> keys) {
    return std::all_of(keys.begin(), keys.end(), [&](std::string_view k) { return NumberAt(c, k).has_value(); });
}

EffectColor FromLab(const DescriptorStructure& c) {
    const auto at = [&](std::string_view key) { return static_cast<float>(NumberAt(c, key).value_or(0)); };
    const auto rgb = PsdAdjustments::LabToRgb(at("Lmnc"), at("A   "), at("B   "));
    return {rgb[0], rgb[1], rgb[2], 255};
}

EffectColor FromCmyk(const DescriptorStructure& c) {
    const auto at = [&](std::string_view key) { return static_cast<float>(NumberAt(c, key).value_or(0)); };
    return CmykToRgb(at("Cyn "), at("Mgnt"), at("Ylw "), at("Blck"));
}

// Declared ahead because ColorObject and BookColorComponents call each other.
std::optional<EffectColor> ColorObject(const DescriptorStructure& c);

// The components a book colour carries as its stand-in, beside the book's
// name or as a colour object inside it, if any.
std::optional<EffectColor> BookColorComponents(const DescriptorStructure& c) {
    // Complete sets only: a lone "B   " could be Lab or blue, so it takes all three Lab keys to
    // decide for Lab.
    if (HasAll(c, {"Lmnc", "A   ", "B   "})) return FromLab(c);
    if (HasAll(c, {"Cyn ", "Mgnt", "Ylw ", "Blck"})) return FromCmyk(c);
    if (HasAll(c, {"Rd  ", "Grn ", "Bl  "})) {
        EffectColor color{0, 0, 0, 255};
        ApplyRgbChannels(c, color, false);
        return color;
    }
    // Takes the first inner object of a known model. "BkCl" is not in the list, so a book colour
    // inside another is not followed and the mutual recursion ends after one step.
    for (const std::string& key : c.Keys) {
        const DescriptorStructure* inner = c.Child(key);
        const std::string classId = inner ? std::string(inner->ClassId.begin(), inner->ClassId.end()) : "";
        if (classId == "RGBC" || classId == "Grsc" || classId == "HSBC" || classId == "LbCl" || classId == "CMYC")
            return ColorObject(*inner);
    }
    return std::nullopt;
}

// A colour object of any model; none for a book colour that holds no
// components, so that the reader's own default for the colour applies.
std::optional<EffectColor> ColorObject(const DescriptorStructure& c) {
    // Only RGB objects hold red, green and blue; any other model read as RGB
    // would give black (and a Lab "B   " would pass for blue).
    const std::string classId(c.ClassId.begin(), c.ClassId.end());
    if (classId == "Grsc") {
        // Grey is a percentage of black: 0 gives 255, 50 gives 127 and 100 gives 0.
        const uint8_t g = Channel(255.0 - NumberAt(c, "Gry ").value_or(0) * 2.55);
        return EffectColor{g, g, g, 255};
    }
    if (classId == "HSBC")
        return FromHsb(NumberAt(c, "H   ").value_or(0), NumberAt(c, "Strt").value_or(0),
                       NumberAt(c, "Brgh").value_or(0));
    if (classId == "LbCl") return FromLab(c);
    if (classId == "CMYC") return FromCmyk(c);
    if (classId == "BkCl") return BookColorComponents(c);
    // Any class id not handled above ends here too, and gives opaque black if it holds no channel
    // that ApplyRgbChannels knows.
    EffectColor color{0, 0, 0, 255};
    ApplyRgbChannels(c, color, true);
    return color;
}

}  // namespace

// Halves follow the current rounding mode, to even by default: 50 percent is 127.5 and gives 128.
uint8_t InkCoverageToByte(float percent) {
    return static_cast<uint8_t>(std::clamp(std::nearbyint(percent / 100.0f * 255.0f), 0.0f, 255.0f));
}

// Each channel is the product of what its ink and the black leave over. Adding 127 before dividing
// by 255 rounds to the nearest: cyan 50 with black 50 gives (127 * 127 + 127) / 255 = 63.
EffectColor CmykToRgb(float cyan, float magenta, float yellow, float black) {
    const unsigned k = InkCoverageToByte(black);
    const auto channel = [k](float ink) {
        return static_cast<uint8_t>(std::min(255u, ((255u - InkCoverageToByte(ink)) * (255u - k) + 127) / 255));
    };
    return {channel(cyan), channel(magenta), channel(yellow), 255};
}

// Big-endian. Bytes past the end read as 0, which the caller cannot tell from a stored 0.
uint16_t ReadU16(std::span<const uint8_t> data, uint64_t position) {
    if (!Fits(data, position, 2)) return 0;
    return static_cast<uint16_t>(data[position] << 8 | data[position + 1]);
}

uint32_t ReadU32(std::span<const uint8_t> data, uint64_t position) {
    if (!Fits(data, position, 4)) return 0;
    const uint8_t* p = data.data() + position;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

int32_t ReadI32(std::span<const uint8_t> data, uint64_t position) {
    return static_cast<int32_t>(ReadU32(data, position));
}

EffectColor ReadColor(std::span<const uint8_t> data, uint64_t position) {
    if (!Fits(data, position, 4)) return {0, 0, 0, 255};
    return {data[position], data[position + 1], data[position + 2], data[position + 3]};
}

// The record is a 16-bit colour space followed by four 16-bit components, ten bytes in all; a
// shorter one gives opaque black. The result is opaque for every space.
EffectColor ReadPsdColor(std::span<const uint8_t> record) {
    if (record.size() < 10) return {0, 0, 0, 255};
    const uint16_t c[4] = {ReadU16(record, 2), ReadU16(record, 4), ReadU16(record, 6), ReadU16(record, 8)};
    // Full-range components as a fraction of 100; CMYK counts 0 as full ink.
    const auto percent = [](uint16_t v) { return v / 655.35; };
    const auto ink = [](uint16_t v) { return static_cast<float>((65535 - v) / 655.35); };
    switch (ReadU16(record, 0)) {
        // Hue divides by 65536, so 32768 is 180 degrees and a full-range value stays just below
        // 360; the other two reach 100 at 65535.
        case 1: return FromHsb(c[0] / 65536.0 * 360.0, percent(c[1]), percent(c[2]));
        case 2: return CmykToRgb(ink(c[0]), ink(c[1]), ink(c[2]), ink(c[3]));
        // The two chroma values are signed, hence the cast: 0xFF9C is -100 and means -1.0.
        case 7: {
            // Lightness 0..10000, chroma -12800..12700, in hundredths.
            const auto rgb = PsdAdjustments::LabToRgb(c[0] / 100.0f, static_cast<int16_t>(c[1]) / 100.0f,
                                                      static_cast<int16_t>(c[2]) / 100.0f);
            return {rgb[0], rgb[1], rgb[2], 255};
        }
        case 8: {
            // Grey 0..10000 counts black, as the descriptors' grey does.
            const uint8_t g = Channel(255.0 - c[0] / 10000.0 * 255.0);
            return {g, g, g, 255};
        }
        default:
            // RGB, and colour-book spaces whose components are no colour.
            return {static_cast<uint8_t>(c[0] >> 8), static_cast<uint8_t>(c[1] >> 8), static_cast<uint8_t>(c[2] >> 8),
                    255};
    }
}

// Returns the four stored bytes unchanged, without checking that they name a known mode.
std::string ReadBlend(std::span<const uint8_t> data, uint64_t position) {
    if (!Fits(data, position, 4)) return "Nrml";
    return std::string(data.begin() + static_cast<ptrdiff_t>(position),
                       data.begin() + static_cast<ptrdiff_t>(position) + 4);
}

// Besides a real boolean, accepts a nonzero long, and an enum whose value does not start with a
// null byte. Other types give none, so the caller's default applies.
std::optional<bool> DescGetBool(const DescriptorStructure& d, std::string_view key) {
    const DescriptorField* f = d.Find(key);
    if (!f) return std::nullopt;
    if (const auto* b = f->As<bool>()) return *b;
    if (const auto* i = f->As<int32_t>()) return *i != 0;
    if (const auto* e = f->As<EnumeratedDescriptor>()) return !e->Enum.empty() && e->Enum[0] != 0;
    return std::nullopt;
}

// The value keeps its stored bytes, trailing spaces included, so comparisons must use the padded
// form.
std::optional<std::string> DescGetEnum(const DescriptorStructure& d, std::string_view key) {
    const auto* e = d.Get<EnumeratedDescriptor>(key);
    if (!e) return std::nullopt;
    return std::string(e->Enum.begin(), e->Enum.end());
}

// Takes any type Number accepts, not only unit floats, and ignores the unit. Long values lose
// their sign here; use DescGetAngle where negative longs matter.
std::optional<float> DescGetUnitF32(const DescriptorStructure& d, std::string_view key) {
    const auto v = NumberAt(d, key);
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

const DescriptorStructure* DescGetObject(const DescriptorStructure& d, std::string_view key) { return d.Child(key); }

// An entry that exists but is blank gives an empty string, not none.
std::optional<std::string> DescGetText(const DescriptorStructure& d, std::string_view key) {
    const auto* s = d.Get<std::string>(key);
    if (!s) return std::nullopt;
    return TrimText(*s);
}

std::optional<std::string> DescGetPatternText(const DescriptorStructure& d, std::string_view objectKey,
                                              std::string_view textKey) {
    const DescriptorStructure* o = d.Child(objectKey);
    return o ? DescGetText(*o, textKey) : std::nullopt;
}

// The pointer refers to the list held by the descriptor, so it must not outlive it.
const std::vector<DescriptorField>* DescGetList(const DescriptorStructure& d, std::string_view key) {
    const auto* l = d.Get<FieldList>(key);
    return l ? &l->Items : nullptr;
}

// The order of the keys is their priority. A key whose value is not an enum is passed over like a
// missing one.
std::optional<std::string> FirstEnum(const DescriptorStructure& d, std::span<const std::string_view> keys) {
    for (std::string_view k : keys)
        if (auto v = DescGetEnum(d, k)) return v;
    return std::nullopt;
}

std::optional<float> FirstUnitFloat(const DescriptorStructure& d, std::span<const std::string_view> keys) {
    for (std::string_view k : keys)
        if (auto v = DescGetUnitF32(d, k)) return v;
    return std::nullopt;
}

// Looks for a long first to keep its sign: -90 stays -90, where DescGetUnitF32 would give about
// 4.29 billion.
std::optional<float> DescGetAngle(const DescriptorStructure& d, std::string_view key) {
    if (const DescriptorField* f = d.Find(key))
        if (const auto* i = f->As<int32_t>()) return static_cast<float>(*i);
    return DescGetUnitF32(d, key);
}

std::optional<float> FirstAngle(const DescriptorStructure& d, std::span<const std::string_view> keys) {
    for (std::string_view k : keys)
        if (auto v = DescGetAngle(d, k)) return v;
    return std::nullopt;
}

const DescriptorStructure* FirstObject(const DescriptorStructure& d, std::span<const std::string_view> keys) {
    for (std::string_view k : keys)
        if (const auto* v = DescGetObject(d, k)) return v;
    return nullptr;
}

// A key whose colour object yields nothing, such as a book colour without components, does not
// stop the search; the next key is tried.
std::optional<EffectColor> ParseColorFromEntries(const DescriptorStructure& d) {
    for (std::string_view key : {"Clr ", "hglC", "sdwC", "DrC "})
        if (auto c = ParseColorFromKey(d, key)) return c;
    return std::nullopt;
}

std::optional<EffectColor> ParseColorFromKey(const DescriptorStructure& d, std::string_view key) {
    const DescriptorStructure* c = d.Child(key);
    return c ? ColorObject(*c) : std::nullopt;
}

// None only when the key holds no object. A contour with an unknown name and no usable points
// still comes back, with an empty point list, so callers must check Points.
std::optional<ContourCurve> ParseContourFromKey(const DescriptorStructure& d, std::string_view key) {
    const DescriptorStructure* o = d.Child(key);
    if (!o) return std::nullopt;
    ContourCurve curve;
    curve.Name = DescGetText(*o, "Nm  ").value_or("");
    if (const auto* points = DescGetList(*o, "Crv ")) {
        for (const DescriptorField& item : *points) {
            const auto* p = item.As<FieldDescriptor>();
            if (!p) continue;
            // A point lacking either coordinate is dropped rather than placed at 0.
            const auto x = DescGetUnitF32(*p->Value, "Hrzn"), y = DescGetUnitF32(*p->Value, "Vrtc");
            if (x && y) curve.Points.push_back({*x, *y});
        }
    }
    // Points may be stored as 0..1 or 0..255. A single coordinate above 1.05 marks the whole curve
    // as byte scale, so (128, 255) becomes about (0.5, 1); the margin keeps a slight overshoot of
    // 1 from shrinking a curve already in 0..1.
    const bool byteScale = std::any_of(curve.Points.begin(), curve.Points.end(),
                                       [](const PointF& p) { return p.X > 1.05f || p.Y > 1.05f; });
    if (byteScale)
        for (PointF& p : curve.Points) p = {p.X / 255.0f, p.Y / 255.0f};
    // Stored points win over the name. This comes after the scaling because the presets are
    // already in 0..1.
    if (curve.Points.empty() && !Trim(curve.Name).empty()) PopulatePresetContour(curve);
    return curve;
}

// Appends the points of the first preset whose name occurs anywhere in the curve's name, ignoring
// ASCII case. It does not clear existing points, and an unknown name leaves the curve as it was.
void PopulatePresetContour(ContourCurve& curve) {
    struct Preset {
        std::string_view Name;
        std::vector<PointF> Points;
    };
    // Order matters, since the match is by substring: "ring - double", "cone - inverted" and "cove
    // - deep" must stand before "ring", "cone" and "cove", or the shorter name would catch them.
    static const std::vector<Preset> Presets = {
        {"ring - double", {{0, 0}, {0.25f, 1}, {0.5f, 0.5f}, {0.75f, 1}, {1, 0}}},
        {"ring", {{0, 0}, {0.4f, 0}, {0.5f, 1}, {0.6f, 0}, {1, 1}}},
        {"cone - inverted", {{0, 1}, {0.5f, 0}, {1, 1}}},
        {"cone", {{0, 0}, {0.5f, 1}, {1, 0}}},
        {"half round", {{0, 0}, {0.5f, 0.85f}, {1, 1}}},
        {"gaussian", {{0, 0}, {0.35f, 0.1f}, {0.65f, 0.9f}, {1, 1}}},
        {"cove - deep", {{0, 0}, {0.5f, 0.15f}, {1, 1}}},
        {"cove", {{0, 0}, {0.5f, 0.35f}, {1, 1}}},
        {"linear", {{0, 0}, {1, 1}}},
    };
    std::string name(Trim(curve.Name));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const Preset& p : Presets) {
        if (name.find(p.Name) != std::string::npos) {
            curve.Points.insert(curve.Points.end(), p.Points.begin(), p.Points.end());
            return;
        }
    }
}

namespace {

// A whole number as stored: longs keep their sign, other numbers saturate.
std::optional<int32_t> LongAt(const DescriptorStructure& d, std::string_view key) {
    if (const auto* l = d.Get<int32_t>(key)) return *l;
    if (const auto n = NumberAt(d, key)) return ToI32(*n);
    return std::nullopt;
}

// Overwrites only the entries that the list supplies as numbers. A short list or an item of
// another type leaves the caller's values in place, and items past the fourth are ignored.
void ReadPercents(const DescriptorStructure& d, std::string_view key, std::array<int32_t, 4>& percents) {
    const auto* items = DescGetList(d, key);
    if (!items) return;
    for (size_t i = 0; i < std::min(items->size(), percents.size()); ++i) {
        if (const auto* l = (*items)[i].As<int32_t>())
            percents[i] = *l;
        else if (const auto n = Number((*items)[i]))
            percents[i] = ToI32(*n);
    }
}

}  // namespace

std::optional<GradientNoise> ParseNoiseGradient(const DescriptorStructure& gradient) {
    // A missing form compares unequal as well, so only a gradient explicitly marked as noise gets
    // past this line.
    if (DescGetEnum(gradient, "GrdF") != "ClNs") return std::nullopt;
    GradientNoise noise;
    noise.Seed = LongAt(gradient, "RndS").value_or(noise.Seed);
    noise.Roughness = LongAt(gradient, "Smth").value_or(noise.Roughness);
    // A missing or unrecognised model is treated as RGB.
    const std::string model = DescGetEnum(gradient, "ClrS").value_or("RGBC");
    noise.Model = model == "HSBl"   ? GradientNoiseModel::Hsb
                  : model == "LbCl" ? GradientNoiseModel::Lab
                                    : GradientNoiseModel::Rgb;
    ReadPercents(gradient, "Mnm ", noise.Minimum);
    ReadPercents(gradient, "Mxm ", noise.Maximum);
    noise.RestrictColors = DescGetBool(gradient, "VctC").value_or(false);
    noise.AddTransparency = DescGetBool(gradient, "ShTr").value_or(false);
    return noise;
}

// Reads the stops and noise settings of the first gradient object found under the known keys.
// Midpoint, angle, scale and type are only set to defaults here, not read from the entries.
// Without a gradient object the result has those defaults and no stops.
GradientDef ParseGradientFromEntries(const DescriptorStructure& d) {
    static constexpr std::string_view GradientKeys[] = {"Grad", "gradient", "gradientFill"};
    GradientDef g;
    g.Midpoint = 50;
    g.Angle = 0;
    g.Scale = 100;
    g.GradientType = 0;
    const DescriptorStructure* grad = FirstObject(d, GradientKeys);
    if (!grad) return g;
    g.Noise = ParseNoiseGradient(*grad);
    if (const auto* stops = DescGetList(*grad, "Clrs")) {
        for (const DescriptorField& item : *stops) {
            const auto* s = item.As<FieldDescriptor>();
            if (!s) continue;
            const DescriptorStructure& e = *s->Value;
            // Each stop and its midpoint are pushed together, and an item that is no object skips
            // both, so the two lists stay the same length.
            g.ColorStops.push_back(
                {ToU32(NumberAt(e, "Lctn").value_or(0)), ParseColorFromEntries(e).value_or(EffectColor{0, 0, 0, 255})});
            g.ColorStopMidpoints.push_back(ToI32(NumberAt(e, "Mdpn").value_or(50)));
        }
    }
    if (const auto* stops = DescGetList(*grad, "Trns")) {
        for (const DescriptorField& item : *stops) {
            const auto* s = item.As<FieldDescriptor>();
            if (!s) continue;
            const DescriptorStructure& e = *s->Value;
            // Clamped: an over-range stop must not wrap to near transparency.
            const int32_t opacity = std::clamp(ToI32(NumberAt(e, "Opct").value_or(100) / 100.0 * 255.0), 0, 255);
            // The opacity was truncated when scaled from percent: 50 gives 127.
            g.TransparencyStops.push_back({ToU32(NumberAt(e, "Lctn").value_or(0)), static_cast<uint8_t>(opacity)});
            g.TransparencyStopMidpoints.push_back(ToI32(NumberAt(e, "Mdpn").value_or(50)));
        }
    }
    // Midpoints were gathered per stop, but the gradient keeps them per span, so they are shifted
    // once the lists are complete.
    g.ColorStopMidpoints = SpanMidpointsFromStops(std::move(g.ColorStopMidpoints));
    g.TransparencyStopMidpoints = SpanMidpointsFromStops(std::move(g.TransparencyStopMidpoints));
    return g;
}

// A stop's midpoint belongs to the span that ends at it, so entry i of the result describes the
// span from stop i to stop i + 1. Per-stop values 50, 30, 70 become 30, 70, 50: the first stop's
// value is dropped and the last entry is a filler that keeps the length equal to the stop count.
std::vector<int32_t> SpanMidpointsFromStops(std::vector<int32_t> onStops) {
    if (onStops.empty()) return onStops;
    std::rotate(onStops.begin(), onStops.begin() + 1, onStops.end());
    onStops.back() = 50;
    return onStops;
}

// The reverse shift: spans 30, 70, 50 for three stops give 50, 30, 70. The first stop has no span
// before it and gets 50, as does any stop for which the list is too short; surplus spans are
// ignored.
std::vector<int32_t> StopMidpointsFromSpans(const std::vector<int32_t>& spans, size_t stopCount) {
    std::vector<int32_t> onStops(stopCount, 50);
    for (size_t i = 1; i < stopCount; ++i)
        if (i - 1 < spans.size()) onStops[i] = spans[i - 1];
    return onStops;
}

// Only 1 to 4 are cast, so the enumerators must keep those numeric values. 0 and anything above 4
// fall back to the inner bevel.
BevelStyle BevelStyleFromValue(uint16_t value) {
    return value >= 1 && value <= 4 ? static_cast<BevelStyle>(value) : BevelStyle::InnerBevel;
}

}  // namespace zamo::psd::DescriptorAccessors

/*
 * Encodes layer styles and their patterns into the bytes of an ASL file, with every number
 * big-endian. WriteAslStyles checks its input, then writes a header, a section of raw pattern
 * pixels and one length-prefixed block per layer. BuildStyleBlock makes such a block by visiting
 * each style, and the visitor adds that style's effect to one shared "Lefx" descriptor. Each
 * nested object is encoded the moment it is added to its parent, so children must be complete
 * first and the order of calls is the order in the file. Where Krita has to be given other values
 * than the style holds, the style's own are written beside them under keys of their own for
 * reading back.
 */
#include "io/kra/KraAslDescriptorWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/Contours.h"
#include "document/StyleLabels.h"
#include "io/kra/KraLayerStyles.h"
#include "io/psd/PsdEffectsWriter.h"
#include "io/psd/PsdWriter.h"

namespace zamo::kra::KraAslDescriptorWriter {
namespace {

using Bytes = std::vector<uint8_t>;

// Used by AddPatternReference where a style gives no name or no identifier. The two are replaced
// independently, so a named pattern without an identifier keeps its name.
constexpr std::string_view DefaultPatternName = "Default/orangeslices";
constexpr std::string_view DefaultPatternId = "b4a43394-d71c-11e5-b1ae-a548a96ef5f9";

// High byte first, and the bits above the lower 16 are dropped: 0x0102 gives 01 02, and so does
// 0x30102.
void WriteUInt16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// High byte first: the shift runs 24, 16, 8, 0, so 258 gives 00 00 01 02.
void WriteUInt32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The cast keeps the two's complement bits, so -1 is written as FF FF FF FF.
void WriteInt32Value(Bytes& out, int32_t v) { WriteUInt32(out, static_cast<uint32_t>(v)); }

// The bits of the double itself, high byte first: 1.0 gives 3F F0 and six zero bytes. Nothing is
// rounded, but a NaN would be written as it is, which is why most callers clamp first.
void WriteRawDouble(Bytes& out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

void WriteAscii(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// A key, class id or enumerator: four-character ones with the length 0.
void WriteVarString(Bytes& out, std::string_view key) {
    // "Opct" gives a zero length and its 4 bytes, "linearBurn" the length 10 and its 10 bytes.
    // Short keys are padded with spaces to four characters for this reason: "Md" without its two
    // spaces would be written with the length 2, as another key.
    WriteUInt32(out, key.size() == 4 ? 0 : static_cast<uint32_t>(key.size()));
    WriteAscii(out, key);
}

// The UTF-16 units of the text and one terminating zero unit.
void WriteUnicodeString(Bytes& out, std::string_view utf8) {
    // The count is of UTF-16 units with the terminator included, so empty text is the count 1 and
    // one zero unit, and a character outside the basic plane counts as two.
    const std::u16string units = ToUtf16(utf8);
    WriteUInt32(out, static_cast<uint32_t>(units.size() + 1));
    for (const char16_t unit : units) WriteUInt16(out, unit);
    WriteUInt16(out, 0);
}

// The count goes before the items, so it must equal the number the caller then writes. WriteObject
// takes it from the finished item list.
void WriteDescriptorHeader(Bytes& out, std::string_view name, std::string_view classId, uint32_t count) {
    WriteUnicodeString(out, name);
    WriteVarString(out, classId);
    WriteUInt32(out, count);
}

// Pads by the length of the whole buffer, not of what was added last, so the result is aligned
// only relative to the buffer's own start.
void PadToFourBytes(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

// NaN has to be caught first: it compares false with both bounds, so std::clamp would hand it back
// and it would reach the file. Here it becomes the lower bound, while infinities end at the bound
// on their side.
double Clamp(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }
// From the 0 to 1 of the styles to a percentage: 0.5 gives 50, and 1.2 is held at 100.
double OpacityPct(float v) { return Clamp(v, 0, 1) * 100.0; }
double ClampPct(float v) { return Clamp(v, 0, 100); }
// Unlike ClampPct this stops at 1, so a range of 0 is written as 1.
double ClampRange(float v) { return Clamp(v, 1, 100); }
// Gradient and pattern scales, in the editor's range.
double ClampScale(float v) { return Clamp(v, 0, 1000); }

// The percentage of an opacity byte, raised by an ulp where needed so that a
// reader converting it back with a truncation gets the same byte.
double BytePct(uint8_t opacity) {
    // 51 gives 5100 / 255 = 20. For 0 and 255 the result is exactly 0 and 100 and the loop isn't
    // entered. The 200 in nextafter just sets the direction of the step.
    double pct = opacity * 100.0 / 255.0;
    while (pct / 100.0 * 255.0 < opacity) pct = std::nextafter(pct, 200.0);
    return pct;
}

// One action descriptor under construction: its class id and its encoded
// items (key, type tag and value each).
class Descriptor {
public:
    // The class id goes through WriteVarString when the descriptor is written, so the
    // four-character rule holds for it too.
    explicit Descriptor(std::string classId) : classId_(std::move(classId)) {}

    // The value callback runs before Add returns, so lambdas may capture the caller's locals by
    // reference. Each item gets a buffer of its own, which lets the count be written ahead of them
    // later. Keys aren't checked for duplicates: adding one twice writes two items.
    void Add(std::string_view key, const std::function<void(Bytes&)>& value) {
        Bytes item;
        WriteVarString(item, key);
        value(item);
        items_.push_back(std::move(item));
    }
    // The child is encoded here and not kept, so items added to it afterwards don't reach this
    // descriptor.
    void Add(std::string_view key, const Descriptor& child) {
        Add(key, [&](Bytes& out) { child.WriteObject(out, true); });
    }
    void AddBool(std::string_view key, bool v) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "bool");
            out.push_back(v ? 1 : 0);
        });
    }
    // Both the type and the value follow the rule of WriteVarString, so a longer enumerator such
    // as "linearBurn" gets its length while "Nrml" gets 0.
    void AddEnum(std::string_view key, std::string_view type, std::string_view value) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "enum");
            WriteVarString(out, type);
            WriteVarString(out, value);
        });
    }
    // The unit is written raw, with no length before it, so it must have exactly four characters,
    // as "#Prc", "#Ang" and "#Pxl" do.
    void AddUnitFloat(std::string_view key, std::string_view unit, double v) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "UntF");
            WriteAscii(out, unit);
            WriteRawDouble(out, v);
        });
    }
    void AddDouble(std::string_view key, double v) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "doub");
            WriteRawDouble(out, v);
        });
    }
    void AddLong(std::string_view key, int32_t v) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "long");
            WriteInt32Value(out, v);
        });
    }
    void AddText(std::string_view key, std::string_view text) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "TEXT");
            WriteUnicodeString(out, text);
        });
    }
    // The count, then every object with its own "Objc" tag. An empty list is the count 0 and
    // nothing more.
    void AddList(std::string_view key, const std::vector<Descriptor>& objects) {
        Add(key, [&](Bytes& out) {
            WriteAscii(out, "VlLs");
            WriteUInt32(out, static_cast<uint32_t>(objects.size()));
            for (const Descriptor& object : objects) object.WriteObject(out, true);
        });
    }
    void AddColor(std::string_view key, const Rgba& color);
    void AddContour(std::string_view key, const ContourPtr& contour);
    void AddGradient(std::string_view key, const GradientDef& gradient);
    void AddPatternReference(std::string_view key, std::string_view id, std::string_view name);
    // The two kinds of point differ in the type of their coordinates: a phase is written as plain
    // doubles, an offset as percentages with a unit.
    void AddPhasePoint(std::string_view key, float x, float y) { AddPoint(key, false, x, y); }
    void AddOffsetPoint(std::string_view key, float x, float y) { AddPoint(key, true, x, y); }

    // A top-level descriptor: bare, without a key or type tag.
    void WriteTo(Bytes& out) const { WriteObject(out, false); }
    // The tag is needed wherever the object is the value of an item or an element of a list, as a
    // type stands before each of those. The name in the header is left empty; a name that matters
    // is added as an "Nm  " item.
    void WriteObject(Bytes& out, bool withTag) const {
        if (withTag) WriteAscii(out, "Objc");
        WriteDescriptorHeader(out, "", classId_, static_cast<uint32_t>(items_.size()));
        for (const Bytes& item : items_) out.insert(out.end(), item.begin(), item.end());
    }

private:
    void AddPoint(std::string_view key, bool asPercent, float x, float y) {
        Descriptor point("Pnt ");
        if (asPercent) {
            point.AddUnitFloat("Hrzn", "#Prc", x);
            point.AddUnitFloat("Vrtc", "#Prc", y);
        } else {
            point.AddDouble("Hrzn", x);
            point.AddDouble("Vrtc", y);
        }
        Add(key, point);
    }

    std::string classId_;
    // Encoded in the order added. The number of entries is the count in the descriptor's header,
    // so each entry must hold exactly one item.
    std::vector<Bytes> items_;
};

// Components 0 to 2 are written as they are, without scaling. No alpha is written: an effect's
// opacity is an item of its own.
void Descriptor::AddColor(std::string_view key, const Rgba& color) {
    Descriptor rgb("RGBC");
    rgb.AddDouble("Rd  ", color[0]);
    rgb.AddDouble("Grn ", color[1]);
    rgb.AddDouble("Bl  ", color[2]);
    Add(key, rgb);
}

void Descriptor::AddContour(std::string_view key, const ContourPtr& contour) {
    // A contour of its own keeps its name, even an empty one; the linear
    // contour stands in for none.
    const bool own = contour && !contour->Points.empty();
    Descriptor shape("ShpC");
    // Three cases: a contour with points gives its name even when that is empty, one without
    // points gives its name if it has one, and otherwise the name is "Linear".
    shape.AddText("Nm  ", own ? contour->Name : contour && !contour->Name.empty() ? contour->Name : "Linear");
    const std::vector<PointF> points = own ? contour->Points : std::vector<PointF>{{0, 0}, {1, 1}};
    std::vector<Descriptor> list;
    for (const PointF& p : points) {
        Descriptor point("CrPt");
        point.AddDouble("Hrzn", p.X * 255.0);
        point.AddDouble("Vrtc", p.Y * 255.0);
        list.push_back(std::move(point));
    }
    shape.AddList("Crv ", list);
    Add(key, shape);
}

// The minimum is taken while the value is still unsigned. A location above the int32 range is thus
// held at 4096 and can't turn negative in the cast.
int32_t StopLocation(uint32_t location) { return static_cast<int32_t>(std::min<uint32_t>(location, 4096)); }

// A gradient's name, from the descriptor bytes of its stops.
std::string GradientName(std::span<const uint8_t> stops) {
    // All 64 bits as 16 hex digits, the highest first: the shift runs from 60 down to 0 in steps
    // of 4. Equal stop bytes give equal names on every run.
    const uint64_t hash = Fnv1a64::Hash(stops);
    char digits[16];
    for (int i = 0; i < 16; ++i) digits[i] = "0123456789abcdef"[(hash >> (60 - 4 * i)) & 15];
    return "Gradient " + std::string(digits, 16);
}

// The "Mdpn" of stop `index`: the midpoint of the span that ends there (a
// descriptor keeps it on the span's closing stop), 50 for the first stop.
int32_t Midpoint(const std::vector<int32_t>& midpoints, size_t index) {
    // The test for index 0 has to come first, as index - 1 would wrap around. With midpoints {30},
    // stop 1 gets 30 and stop 2, past the end of the list, gets 50.
    return index > 0 && index - 1 < midpoints.size() ? std::clamp(midpoints[index - 1], 0, 100) : 50;
}

// Adds one gradient object under the key. A noise gradient takes a path of its own and returns
// early; one of stops is encoded twice, first without a name to derive that name, then in full.
void Descriptor::AddGradient(std::string_view key, const GradientDef& source) {
    if (source.Noise) {
        // The same object a PSD effect holds.
        Add(key, [&](Bytes& out) {
            // These bytes follow the key directly, where the other Add methods write their type
            // tag and value.
            psd::PsdWriter w;
            psd::DescriptorWriter d(w);
            psd::PsdEffectsWriter::NoiseGradientObject(d, *source.Noise);
            const Bytes object = w.Take();
            out.insert(out.end(), object.begin(), object.end());
        });
        return;
    }
    GradientDef gradient = source;
    // Without colour stops black to white stands in. The midpoints belonged to the stops that were
    // given, so they are cleared too, or they would bend the spans of the new ones.
    if (gradient.ColorStops.empty()) {
        gradient.ColorStops = GradientDef::BlackToWhite().ColorStops;
        gradient.ColorStopMidpoints.clear();
    }
    std::vector<Descriptor> colors;
    for (size_t i = 0; i < gradient.ColorStops.size(); ++i) {
        Descriptor stop("Clrt");
        stop.AddColor("Clr ", gradient.ColorStops[i].Color);
        stop.AddEnum("Type", "Clry", "UsrS");
        stop.AddLong("Lctn", StopLocation(gradient.ColorStops[i].Location));
        stop.AddLong("Mdpn", Midpoint(gradient.ColorStopMidpoints, i));
        colors.push_back(std::move(stop));
    }
    std::vector<Descriptor> transparencies;
    // The maximum makes the loop run once for an empty list, so a gradient without transparency
    // stops still gets one stop, at full opacity.
    for (size_t i = 0; i < std::max<size_t>(gradient.TransparencyStops.size(), 1); ++i) {
        Descriptor stop("TrnS");
        if (gradient.TransparencyStops.empty()) {
            stop.AddUnitFloat("Opct", "#Prc", 100);
            stop.AddLong("Lctn", 0);
            stop.AddLong("Mdpn", 50);
        } else {
            stop.AddUnitFloat("Opct", "#Prc", BytePct(gradient.TransparencyStops[i].Opacity));
            stop.AddLong("Lctn", StopLocation(gradient.TransparencyStops[i].Location));
            stop.AddLong("Mdpn", Midpoint(gradient.TransparencyStopMidpoints, i));
        }
        transparencies.push_back(std::move(stop));
    }
    // Krita takes the gradients of a file by name, so that gradients of one
    // name draw alike: each is named after its stops.
    Descriptor stops("Grdn");
    stops.AddList("Clrs", colors);
    stops.AddList("Trns", transparencies);
    Bytes content;
    stops.WriteTo(content);
    Descriptor grad("Grdn");
    grad.AddText("Nm  ", GradientName(content));
    grad.AddEnum("GrdF", "GrdF", "CstS");
    grad.AddDouble("Intr", 4096);
    grad.AddList("Clrs", colors);
    grad.AddList("Trns", transparencies);
    Add(key, grad);
}

void Descriptor::AddPatternReference(std::string_view key, std::string_view id, std::string_view name) {
    Descriptor pattern("Ptrn");
    pattern.AddText("Nm  ", name.empty() ? DefaultPatternName : name);
    pattern.AddText("Idnt", id.empty() ? DefaultPatternId : id);
    Add(key, pattern);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return ToLowerInvariant(a) == ToLowerInvariant(b); }

// Takes out spaces and keeps the case: "Chisel Hard" and "ChiselHard" come out alike, "chisel
// hard" doesn't match either.
std::string WithoutSpaces(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

// Text other than "softer", in whatever case, falls to "PrBL", empty text included.
std::string_view AslTechniqueKey(std::string_view technique) {
    return EqualsIgnoringCase(technique, "softer") ? "SfBL" : "PrBL";
}

std::string_view SourceKey(std::string_view source) { return EqualsIgnoringCase(source, "center") ? "SrcC" : "SrcE"; }

// An unknown technique, like a smooth one, gives "SfBL". "PrBL" stands for the hard chisel here
// and for the precise technique of a glow in AslTechniqueKey.
std::string_view AslBevelTechniqueKey(std::string_view technique) {
    const std::string t = WithoutSpaces(technique);
    return t == "ChiselHard" ? "PrBL" : t == "ChiselSoft" ? "Slmt" : "SfBL";
}

// Unknown text gives "InrB". "strokeEmboss" is longer than four characters, so it is written with
// its length, unlike the others.
std::string_view AslBevelStyleKey(std::string_view style) {
    const std::string s = WithoutSpaces(style);
    return s == "OuterBevel"     ? "OtrB"
           : s == "Emboss"       ? "Embs"
           : s == "PillowEmboss" ? "PlEb"
           : s == "StrokeEmboss" ? "strokeEmboss"
                                 : "InrB";
}

// The comparison is exact, with case, and text that is neither of the two gives "CtrF".
std::string_view StrokePositionKey(std::string_view position) {
    return position == "Outside" ? "OutF" : position == "Inside" ? "InsF" : "CtrF";
}

std::string_view StrokeFillKey(std::string_view fill) {
    return fill == "Gradient" ? "GrFl" : fill == "Pattern" ? "Ptrn" : "SClr";
}

// Type 0 and any value above 4 give the linear key.
std::string_view GradientTypeKey(uint32_t type) {
    switch (type) {
        case 1: return "Rdl ";
        case 2: return "Angl";
        case 3: return "Rflc";
        case 4: return "Dmnd";
        default: return "Lnr ";
    }
}

void AddBlend(Descriptor& d, std::string_view key, std::string_view label) {
    d.AddEnum(key, "BlnM", AslBlendKey(label));
}

// A disabled effect is still written in full with "enab" false, so its settings are kept in the
// file.
template <typename Record>
Descriptor Effect(std::string_view classId, const Record& record) {
    Descriptor d{std::string(classId)};
    d.AddBool("enab", record.Enabled);
    return d;
}

// The items that drop and inner shadows share. The caller adds what is particular to its kind and
// puts the result into "Lefx".
template <typename ShadowStyle>
Descriptor Shadow(std::string_view classId, const ShadowStyle& s) {
    Descriptor d = Effect(classId, s);
    AddBlend(d, "Md  ", s.BlendMode);
    d.AddColor("Clr ", s.Color);
    d.AddUnitFloat("Opct", "#Prc", OpacityPct(s.Opacity));
    d.AddBool("uglg", false);
    // Angle and distance are converted together, and both written values must come from the same
    // placement.
    const KraShadowOffset::Placement placement = KraShadowOffset::AsKritaDraws(s.Angle, s.Distance);
    d.AddUnitFloat("lagl", "#Ang", placement.Angle);
    d.AddUnitFloat("Dstn", "#Pxl", placement.Distance);
    d.AddUnitFloat("Ckmt", "#Pxl", s.Spread);
    d.AddUnitFloat("blur", "#Pxl", KraEffectSize::AsKritaDraws("DropShadow", s.Size));
    d.AddUnitFloat("Nose", "#Prc", ClampPct(s.Noise));
    d.AddBool("AntA", s.AntiAlias);
    d.AddContour("TrnS", s.Contour);
    // Written only where the converted pair differs from the style's own, so without these two
    // keys "lagl" and "Dstn" are the style's values already.
    if (placement != KraShadowOffset::Placement{s.Angle, s.Distance}) {
        d.AddUnitFloat(KraShadowOffset::OwnAngleKey, "#Ang", s.Angle);
        d.AddUnitFloat(KraShadowOffset::OwnDistanceKey, "#Pxl", s.Distance);
    }
    return d;
}

void WriteDropShadow(Descriptor& lefx, const DropShadowStyle& s) {
    Descriptor d = Shadow("DrSh", s);
    // The one item a drop shadow has beyond those of an inner shadow.
    d.AddBool("layerConceals", s.KnockOut);
    lefx.Add("DrSh", d);
}

void WriteInnerShadow(Descriptor& lefx, const InnerShadowStyle& s) { lefx.Add("IrSh", Shadow("IrSh", s)); }

// The gradient as it must be given over a span that lies from `first` to
// `last` along the one it is drawn over (0 at its start, 1 at its end):
// its stops moved along, those past the span held at its ends, its first
// stops held from the start and its last ones to the end where the span
// reaches past the gradient's.
GradientDef Stretched(const GradientDef& gradient, KraGradientPlacement::Span span) {
    GradientDef stretched = gradient;
    // A noise gradient has no stops to move, and without colour stops AddGradient puts in its own,
    // so both are returned as they came.
    if (stretched.Noise || stretched.ColorStops.empty()) return stretched;
    const auto place = [&](uint32_t location) {
        // For the span 0.25 to 0.75, location 2048 lies at (0.5 - 0.25) / 0.5 = 0.5 and stays
        // 2048, 1024 goes to 0, and 512 would fall at -0.25 and is held at 0. It divides by the
        // length of the span, so First and Last must differ.
        const double at = (std::min<double>(location, 4096) / 4096 - span.First) / (span.Last - span.First);
        return static_cast<uint32_t>(std::lround(std::clamp(at, 0.0, 1.0) * 4096));
    };
    for (GradientColorStop& stop : stretched.ColorStops) stop.Location = place(stop.Location);
    for (GradientTransparencyStop& stop : stretched.TransparencyStops) stop.Location = place(stop.Location);
    // Adds a copy of the outermost stop at the very end of the range. For the span -0.25 to 1, a
    // stop at 0 moves to 0.25 / 1.25 * 4096, about 819, and its copy goes to 0, so the colour
    // stays flat up to 819. If the stop lies at the end already, nothing is added.
    const auto held = [&](auto& stops, auto& midpoints, bool first) {
        if (stops.empty()) return;
        const auto earlier = [](const auto& a, const auto& b) { return a.Location < b.Location; };
        const auto outer = first ? std::min_element(stops.begin(), stops.end(), earlier)
                                 : std::max_element(stops.begin(), stops.end(), earlier);
        // A copy and not a reference, because inserting into the vector below invalidates the
        // iterator.
        auto end = *outer;
        end.Location = first ? 0 : 4096;
        if (outer->Location == end.Location) return;
        // Stops keep their order: the held one goes before the first or
        // after the last, its span halved as others are by default.
        if (first) {
            stops.insert(stops.begin(), end);
            // Entry i - 1 of the midpoints belongs to stop i, so a new first stop shifts them all
            // and needs an entry in front. An empty list can stay empty, as Midpoint reads it as
            // 50 throughout.
            if (!midpoints.empty()) midpoints.insert(midpoints.begin(), 50);
        } else {
            // The midpoints need no new entry here: Midpoint gives 50 for a stop past the end of
            // their list.
            stops.push_back(end);
        }
    };
    // Each end is treated only if the span reaches beyond the gradient there. For a span inside it
    // the stops stay as they were moved, with none added.
    for (const bool first : {true, false}) {
        if (first ? !(span.First < 0) : !(span.Last > 1)) continue;
        held(stretched.ColorStops, stretched.ColorStopMidpoints, first);
        held(stretched.TransparencyStops, stretched.TransparencyStopMidpoints, first);
    }
    return stretched;
}

// A gradient as Krita must be given it to draw it as it is drawn here (over
// the span, along the one drawn here), and the stops it was made of beside
// it where they differ, for reading back; without one, the default gradient
// of the style.
void AddDrawnGradient(Descriptor& d, const GradientPtr& given, uint32_t defaultType = 0,
                      std::optional<KraGradientPlacement::Span> span = std::nullopt) {
    const GradientDef gradient = given ? *given : GradientDef::BlackToWhite(defaultType);
    // Set whenever a span is given, even if no stop moved, so the given gradient is then written
    // beside the drawn one as well.
    const std::optional<GradientDef> changed = span ? std::optional(Stretched(gradient, *span)) : std::nullopt;
    const GradientDef& drawn = changed ? *changed : gradient;
    // Works on the stretched stops, so the sampling follows the span. Where it gives nothing, the
    // stretched or given stops are written directly.
    const std::optional<GradientDef> sampled = KraGradientSmoothing::AsKritaDraws(drawn);
    d.AddGradient("Grad", sampled ? *sampled : drawn);
    if (!sampled && !changed) return;
    Descriptor own("Grdn");
    own.AddGradient("Grad", gradient);
    d.Add(KraGradientSmoothing::OwnGradientKey, own);
}

template <typename GlowStyle>
void AddGlowFill(Descriptor& d, const GlowStyle& g, const GradientPtr& kritaGradient) {
    // A gradient without colours counts as none, and the glow then uses its colour. WriteGlow
    // makes the same choice, so the two tests must stay alike.
    const bool colored = !g.Gradient || !g.Gradient->HasColors();
    if (colored && kritaGradient) {
        // Given as a gradient whose opacity carries the strength, its
        // colour beside it.
        d.AddGradient("Grad", *kritaGradient);
        d.AddColor(KraGlowRange::OwnColorKey, g.Color);
    } else if (colored) {
        d.AddColor("Clr ", g.Color);
    } else if (kritaGradient) {
        // Given as Krita runs it, ours beside it.
        d.AddGradient("Grad", *kritaGradient);
        Descriptor own("Grdn");
        own.AddGradient("Grad", *g.Gradient);
        d.Add(KraGradientSmoothing::OwnGradientKey, own);
    } else {
        AddDrawnGradient(d, g.Gradient);
    }
}

// A glow of ours is written with the parameters Krita draws closest to it
// where they are given, its own beside them for reading back (its range
// always: that marks it as ours).
template <typename GlowStyle>
void WriteGlow(Descriptor& lefx, std::string_view classId, std::string_view kind, const GlowStyle& g, bool krita,
               const std::optional<KraGlowFit::Glow>& kritaGlow, const std::function<void(Descriptor&)>& rest) {
    // A gradient without colours is taken as null, so that it doesn't count as a difference when
    // the written and the own glow are compared below.
    const GradientPtr gradient = g.Gradient && g.Gradient->HasColors() ? g.Gradient : nullptr;
    const KraGlowFit::Glow own{KraEffectSize::AsKritaDraws(kind, g.Size), g.Spread, g.Range, g.Opacity, gradient};
    // With krita set the fit is ignored and the style's parameters are written. The reference
    // binds to one of two objects that outlive its use, so nothing is copied.
    const KraGlowFit::Glow& written = kritaGlow && !krita ? *kritaGlow : own;
    Descriptor d = Effect(classId, g);
    AddBlend(d, "Md  ", g.BlendMode);
    // Null tells AddGlowFill that the gradient needs no replacement. That covers a glow without a
    // fit and a fit that changed only numbers.
    AddGlowFill(d, g, written.Gradient != own.Gradient ? written.Gradient : nullptr);
    d.AddUnitFloat("Opct", "#Prc", OpacityPct(written.Opacity));
    d.AddEnum("GlwT", "BETE", AslTechniqueKey(g.Technique));
    d.AddUnitFloat("Ckmt", "#Pxl", written.Spread);
    d.AddUnitFloat("blur", "#Pxl", written.Size);
    // The items of the one kind go in at this place, between "blur" and "Inpr".
    rest(d);
    d.AddUnitFloat("Inpr", "#Prc", ClampRange(written.Range));
    if (!krita) d.AddUnitFloat(KraGlowRange::OwnRangeKey, "#Prc", ClampRange(g.Range));
    // Keeps opacity, spread and size. The range isn't repeated here since it has its own key just
    // above, and AddGlowFill has put the colour or gradient beside the written one.
    if (!krita && written != own) {
        Descriptor kept(KraGlowRange::OwnGlowClass);
        kept.AddUnitFloat("Opct", "#Prc", OpacityPct(own.Opacity));
        kept.AddUnitFloat("Ckmt", "#Pxl", own.Spread);
        kept.AddUnitFloat("blur", "#Pxl", own.Size);
        d.Add(KraGlowRange::OwnGlowKey, kept);
    }
    d.AddBool("Rvrs", g.Reverse);
    lefx.Add(classId, d);
}

void WriteOuterGlow(Descriptor& lefx, const OuterGlowStyle& g, bool krita,
                    const std::optional<KraGlowFit::Glow>& kritaGlow) {
    // WriteGlow calls this before it returns, so capturing the style by reference is enough.
    WriteGlow(lefx, "OrGl", "OuterGlow", g, krita, kritaGlow, [&](Descriptor& d) {
        d.AddUnitFloat("Nose", "#Prc", ClampPct(g.Noise));
        d.AddUnitFloat("ShdN", "#Prc", ClampPct(g.Jitter));
        d.AddBool("AntA", g.AntiAlias);
        d.AddContour("TrnS", g.Contour);
    });
}

void WriteInnerGlow(Descriptor& lefx, const InnerGlowStyle& g, bool krita,
                    const std::optional<KraGlowFit::Glow>& kritaGlow) {
    WriteGlow(lefx, "IrGl", "InnerGlow", g, krita, kritaGlow, [&](Descriptor& d) {
        d.AddUnitFloat("ShdN", "#Prc", ClampPct(g.Jitter));
        d.AddUnitFloat("Nose", "#Prc", ClampPct(g.Noise));
        d.AddBool("AntA", g.AntiAlias);
        d.AddEnum("glwS", "IGSr", SourceKey(g.Source));
        d.AddContour("TrnS", g.Contour);
    });
}

// The keys of a bevel's relief, their units and values.
struct ReliefItem {
    std::string_view Key, Unit;
    // A plain function pointer, so the lambdas of the table below can't capture anything; whatever
    // a value needs must come from the relief.
    double (*Value)(const KraBevelFit::Relief&);
};
constexpr ReliefItem ReliefItems[] = {
    {"hglO", "#Prc", [](const KraBevelFit::Relief& r) { return OpacityPct(r.HighlightOpacity); }},
    {"sdwO", "#Prc", [](const KraBevelFit::Relief& r) { return OpacityPct(r.ShadowOpacity); }},
    {"Lald", "#Ang", [](const KraBevelFit::Relief& r) { return static_cast<double>(r.Altitude); }},
    {"srgR", "#Prc", [](const KraBevelFit::Relief& r) { return Clamp(r.Depth, 0, 1000); }},
    {"blur", "#Pxl", [](const KraBevelFit::Relief& r) { return static_cast<double>(r.Size); }},
    {"Sftn", "#Pxl", [](const KraBevelFit::Relief& r) { return static_cast<double>(r.Soften); }},
};

// A key that isn't in the table adds nothing and reports nothing, so a new key must be entered
// there before it is used here.
void AddReliefItem(Descriptor& d, std::string_view key, const KraBevelFit::Relief& r) {
    for (const ReliefItem& item : ReliefItems)
        if (item.Key == key) d.AddUnitFloat(key, item.Unit, item.Value(r));
}

// A bevel of ours is written with the relief Krita draws closest to it
// where one is given, its own relief beside it for reading back.
void WriteBevelEmboss(Descriptor& lefx, const BevelEmbossStyle& b, bool krita,
                      const std::optional<KraBevelFit::Relief>& kritaRelief) {
    // Filled by position: the order must match the members of KraBevelFit::Relief, and several of
    // them are numbers that could trade places without an error.
    const KraBevelFit::Relief own{b.Size, b.Depth, b.Soften, b.Altitude, b.HighlightOpacity, b.ShadowOpacity};
    const KraBevelFit::Relief& written = kritaRelief && !krita ? *kritaRelief : own;
    Descriptor d = Effect("ebbl", b);
    AddBlend(d, "hglM", b.HighlightBlendMode);
    d.AddColor("hglC", b.HighlightColor);
    AddReliefItem(d, "hglO", written);
    AddBlend(d, "sdwM", b.ShadowBlendMode);
    d.AddColor("sdwC", b.ShadowColor);
    AddReliefItem(d, "sdwO", written);
    d.AddEnum("bvlT", "bvlT", AslBevelTechniqueKey(b.Technique));
    d.AddEnum("bvlS", "BESl", AslBevelStyleKey(b.Style));
    d.AddBool("uglg", false);
    d.AddUnitFloat("lagl", "#Ang", b.Angle);
    for (const std::string_view key : {"Lald", "srgR", "blur"}) AddReliefItem(d, key, written);
    d.AddEnum("bvlD", "BESs", EqualsIgnoringCase(b.Direction, "down") ? "Out " : "In  ");
    // The curve is used if there is one; otherwise a contour is made from the style's contour
    // value. The shape contour below falls back to the same one.
    d.AddContour("TrnS", b.ContourCurve ? b.ContourCurve : Contours::LinearContour(b.Contour));
    d.AddBool("antialiasGloss", b.AntiAliasGloss);
    AddReliefItem(d, "Sftn", written);
    // Marks a bevel as ours even where the relief is written unchanged. The relief object that
    // follows is added only if the values differ.
    if (!krita) d.AddBool(KraBevelRelief::OwnBevelKey, true);
    if (!krita && written != own) {
        Descriptor relief(KraBevelRelief::OwnReliefClass);
        // All six values are kept, including those that didn't change, so that the own relief can
        // be read back from this object alone.
        for (const ReliefItem& item : ReliefItems) AddReliefItem(relief, item.Key, own);
        d.Add(KraBevelRelief::OwnReliefKey, relief);
    }
    // When the shape is off none of its items are written, not even the switch, while "useTexture"
    // is written as false.
    if (b.UseShape) {
        d.AddBool("useShape", true);
        d.AddContour("MpgS", b.ShapeContour ? b.ShapeContour : Contours::LinearContour(b.Contour));
        d.AddBool("AntA", b.AntiAliasGloss);
        d.AddUnitFloat("Inpr", "#Prc", ClampPct(b.ContourRange));
    }
    d.AddBool("useTexture", b.UseTexture);
    if (b.UseTexture) {
        d.AddBool("InvT", b.TextureInvert);
        d.AddBool("Algn", b.TextureAlign);
        // The scale stops at 1 and the depth at 0, so a texture can be flat but not have a scale
        // of zero.
        d.AddUnitFloat("Scl ", "#Prc", Clamp(b.TextureScale, 1, 1000));
        d.AddUnitFloat("textureDepth", "#Prc", Clamp(b.TextureDepth, 0, 1000));
        d.AddPatternReference("Ptrn", b.TexturePatternId, b.TexturePatternName);
        d.AddPhasePoint("phase", b.TexturePhase.X, b.TexturePhase.Y);
    }
    lefx.Add("ebbl", d);
}

void WriteSatin(Descriptor& lefx, const SatinStyle& s) {
    Descriptor d = Effect("ChFX", s);
    AddBlend(d, "Md  ", s.BlendMode);
    d.AddColor("Clr ", s.Color);
    d.AddBool("AntA", s.AntiAlias);
    d.AddBool("Invr", s.Invert);
    d.AddUnitFloat("Opct", "#Prc", OpacityPct(s.Opacity));
    d.AddUnitFloat("lagl", "#Ang", s.Angle);
    d.AddUnitFloat("Dstn", "#Pxl", s.Distance);
    d.AddUnitFloat("blur", "#Pxl", KraEffectSize::AsKritaDraws("Satin", s.Size));
    // The contour of a satin goes under "MpgS"; shadows and glows hold theirs under "TrnS".
    d.AddContour("MpgS", s.Contour);
    lefx.Add("ChFX", d);
}

// The three overlays open alike: switch, blend mode, opacity.
template <typename OverlayStyle>
Descriptor Overlay(std::string_view classId, const OverlayStyle& o) {
    // The switch comes from Effect, and each overlay then adds its own items before it goes into
    // "Lefx".
    Descriptor d = Effect(classId, o);
    AddBlend(d, "Md  ", o.BlendMode);
    d.AddUnitFloat("Opct", "#Prc", OpacityPct(o.Opacity));
    return d;
}

void WriteColorOverlay(Descriptor& lefx, const ColorOverlayStyle& c) {
    Descriptor d = Overlay("SoFi", c);
    d.AddColor("Clr ", c.Color);
    lefx.Add("SoFi", d);
}

// Used for the placement kept beside the written one. It holds angle, scale and offset under the
// same keys as the overlay itself, so one reader can take both.
void AddPlacement(Descriptor& d, const KraGradientPlacement::Placement& p) {
    d.AddUnitFloat("Angl", "#Ang", p.Angle);
    d.AddUnitFloat("Scl ", "#Prc", ClampScale(p.Scale));
    d.AddOffsetPoint("Ofst", p.OffsetHorizontal, p.OffsetVertical);
}

// A linear or reflected overlay aligned with a layer of pixels is written at
// the placement whose whole-pixel ends Krita lays nearest to it; both keep their own placement beside that where
// reading it back as Krita lays it would not give it.
void WriteGradientOverlay(Descriptor& lefx, const GradientOverlayStyle& g,
                          const std::optional<KraGradientBoxes>& boxes) {
    Descriptor d = Overlay("GrFl", g);
    const uint32_t type = KraGradientDirection::StyleOf(g);
    // The scale is clamped here already, as the comparison further down is with this value: a
    // scale that was merely out of range then doesn't count as a changed placement.
    const KraGradientPlacement::Placement own{g.Angle, static_cast<float>(ClampScale(g.Scale)), g.OffsetHorizontal,
                                              g.OffsetVertical};
    // True only when boxes holds a value, so the code below may dereference it wherever this is
    // set. The layer's boxes don't matter to an overlay that isn't aligned or whose type has no
    // two ends.
    const bool placed = boxes && g.AlignWithLayer && KraGradientPlacement::LaysBetweenEnds(type);
    const KraGradientPlacement::Placement written =
        placed ? KraGradientPlacement::ForKrita(own, type, boxes->Frame, boxes->Box) : own;
    const bool reversed = KraGradientDirection::ReverseAsKritaDraws(type, g.Reverse);
    // Krita is given the stops drawn between the places its whole-pixel
    // ends lie at along ours (from the last end when reversed; a reflected
    // overlay's from its middle, where its first stop lies unless it is
    // reversed here, Krita's flag being the other way round).
    std::optional<KraGradientPlacement::Span> span;
    if (placed)
        if (const auto s = KraGradientPlacement::SpanForKrita(own, type, boxes->Frame, boxes->Box);
            s != KraGradientPlacement::Span{}) {
            const bool fromLast = type == static_cast<uint32_t>(GradientStyle::Reflected) ? g.Reverse : reversed;
            // Measured from the other end, the two bounds trade places: 0.1 to 0.8 becomes 0.2 to
            // 0.9, still in rising order.
            span = fromLast ? KraGradientPlacement::Span{1 - s.Last, 1 - s.First} : s;
        }
    AddDrawnGradient(d, g.Gradient, g.GradientType, span);
    d.AddUnitFloat("Angl", "#Ang", written.Angle);
    d.AddEnum("Type", "GrdT", GradientTypeKey(type));
    if (type == static_cast<uint32_t>(GradientStyle::Diamond)) d.AddBool(KraGradientDirection::OwnDiamondKey, true);
    d.AddBool("Rvrs", reversed);
    d.AddBool("Algn", g.AlignWithLayer);
    d.AddUnitFloat("Scl ", "#Prc", ClampScale(written.Scale));
    d.AddOffsetPoint("Ofst", written.OffsetHorizontal, written.OffsetVertical);
    d.AddBool("Dthr", g.Dither);
    // A round trip: what a reader would work out from the written placement is compared with the
    // own one, and the own is added only if they differ. The test of placed must come first, as it
    // guards the access to boxes.
    if (placed && KraGradientPlacement::AsDrawnHere(written, boxes->Frame, boxes->Box) != own) {
        // Krita reads no further effects of a style past an object of class
        // "null" inside one: the placement has a class of its own.
        Descriptor placement(KraGradientPlacement::OwnPlacementClass);
        AddPlacement(placement, own);
        d.Add(KraGradientPlacement::OwnPlacementKey, placement);
    }
    lefx.Add("GrFl", d);
}

void WritePatternOverlay(Descriptor& lefx, const PatternOverlayStyle& p) {
    Descriptor d = Overlay("patternFill", p);
    d.AddPatternReference("Ptrn", p.PatternId, p.PatternName);
    d.AddUnitFloat("Scl ", "#Prc", ClampScale(p.Scale));
    d.AddUnitFloat("Angl", "#Ang", p.Angle);
    d.AddBool("Algn", p.AlignWithLayer);
    d.AddPhasePoint("phase", p.Phase.X, p.Phase.Y);
    lefx.Add("patternFill", d);
}

// A pattern stroke names its pattern by one text: the identifier of the
// pattern of the file that goes by it, the text itself when none does.
std::string_view StrokePatternId(std::string_view name, std::span<const KraAslPattern> patterns) {
    // The first pattern that matches by name or identifier wins, so of two with one name the
    // earlier is used. The result is a view into the pattern or the name and lasts only as long as
    // they do.
    for (const KraAslPattern& pattern : patterns)
        if (pattern.Name == name || pattern.Id == name) return pattern.Id;
    return name;
}

void WriteStroke(Descriptor& lefx, const StrokeStyle& s, std::span<const KraAslPattern> patterns) {
    Descriptor d = Effect("FrFX", s);
    d.AddEnum("Styl", "FStl", StrokePositionKey(s.Position));
    d.AddEnum("PntT", "FrFl", StrokeFillKey(s.FillType));
    AddBlend(d, "Md  ", s.BlendMode);
    d.AddUnitFloat("Opct", "#Prc", OpacityPct(s.Opacity));
    d.AddUnitFloat("Sz  ", "#Pxl", KraEffectSize::AsKritaDraws("Stroke", s.Size));
    if (EqualsIgnoringCase(s.FillType, "gradient")) {
        // A stroke without a gradient counts as type 0 and is written as linear, in step with the
        // black to white default that AddDrawnGradient takes for it.
        const uint32_t type = s.Gradient ? s.Gradient->GradientType : 0;
        AddDrawnGradient(d, s.Gradient);
        d.AddUnitFloat("Angl", "#Ang", s.Angle);
        d.AddEnum("Type", "GrdT", GradientTypeKey(type));
        if (type == static_cast<uint32_t>(GradientStyle::Diamond)) d.AddBool(KraGradientDirection::OwnDiamondKey, true);
        d.AddBool("Rvrs", KraGradientDirection::ReverseAsKritaDraws(type, s.Reverse));
        d.AddUnitFloat("Scl ", "#Prc", ClampScale(s.Scale));
        // The style stores the opposite of the flag in the file, hence the negation.
        d.AddBool("Algn", !s.Unaligned);
        d.AddOffsetPoint("Ofst", s.OffsetHorizontal, s.OffsetVertical);
        d.AddBool("Dthr", false);
    } else if (EqualsIgnoringCase(s.FillType, "pattern")) {
        // The text of the style is written as the name in any case; the identifier is the one of
        // the matching pattern.
        d.AddPatternReference("Ptrn", StrokePatternId(s.PatternName, patterns), s.PatternName);
        d.AddUnitFloat("Scl ", "#Prc", ClampScale(s.Scale));
        d.AddUnitFloat("Angl", "#Ang", s.Angle);
        d.AddBool("Lnkd", true);
        // A stroke has one pair of offsets: a pattern takes it as the phase in plain numbers, a
        // gradient as percentages.
        d.AddPhasePoint("phase", s.OffsetHorizontal, s.OffsetVertical);
    } else {
        d.AddColor("Clr ", s.Color);
    }
    lefx.Add("FrFX", d);
}

// The visitor for one style, made anew for each. What has to last from one style to the next, the
// relief and the two flags, is therefore held by reference to locals of BuildStyleBlock.
struct StyleWriters {
    Descriptor& Lefx;
    std::span<const KraAslPattern> Patterns;
    const std::optional<KraGradientBoxes>& Boxes;
    KraKritaDrawn KritaDrawn;
    // Krita's relief for the first bevel alone: taken once written.
    std::optional<KraBevelFit::Relief>& KritaRelief;
    // Krita's parameters for the first enabled glow of each kind alike:
    // whether each was written.
    const KraKritaGlows& KritaGlows;
    std::pair<bool, bool>& GlowsWritten;
    void operator()(const DropShadowStyle& s) const { WriteDropShadow(Lefx, s); }
    void operator()(const InnerShadowStyle& s) const { WriteInnerShadow(Lefx, s); }
    void operator()(const OuterGlowStyle& s) const {
        // Must be read before the flag is set on the next line. A disabled glow neither gets the
        // parameters nor uses them up: of one disabled and two enabled glows, the second in order
        // gets them.
        const bool first = s.Enabled && !GlowsWritten.first;
        GlowsWritten.first = GlowsWritten.first || s.Enabled;
        WriteOuterGlow(Lefx, s, KritaDrawn.Outer, first ? KritaGlows.Outer : std::nullopt);
    }
    void operator()(const InnerGlowStyle& s) const {
        const bool first = s.Enabled && !GlowsWritten.second;
        GlowsWritten.second = GlowsWritten.second || s.Enabled;
        WriteInnerGlow(Lefx, s, KritaDrawn.Inner, first ? KritaGlows.Inner : std::nullopt);
    }
    void operator()(const BevelEmbossStyle& s) const {
        // The exchange hands the relief over and leaves the optional empty, so later bevels get
        // none. A disabled bevel doesn't touch it. This works in a const operator because the
        // member is a reference.
        WriteBevelEmboss(Lefx, s, KritaDrawn.Bevel,
                         s.Enabled ? std::exchange(KritaRelief, std::nullopt) : std::nullopt);
    }
    void operator()(const SatinStyle& s) const { WriteSatin(Lefx, s); }
    void operator()(const ColorOverlayStyle& s) const { WriteColorOverlay(Lefx, s); }
    void operator()(const GradientOverlayStyle& s) const { WriteGradientOverlay(Lefx, s, Boxes); }
    void operator()(const PatternOverlayStyle& s) const { WritePatternOverlay(Lefx, s); }
    void operator()(const StrokeStyle& s) const { WriteStroke(Lefx, s, Patterns); }
};

}  // namespace

// The label must match exactly, case and spaces included. The views returned point to string
// literals, so they stay valid for the whole run.
std::string_view AslBlendKey(std::string_view label) {
    struct Row {
        std::string_view Label, Key;
    };
    static constexpr Row Rows[] = {
        {"Normal", "Nrml"},
        {"Dissolve", "Dslv"},
        {"Darken", "Drkn"},
        {"Multiply", "Mltp"},
        {"Color Burn", "CBrn"},
        {"Linear Burn", "linearBurn"},
        {"Darker Color", "darkerColor"},
        {"Lighten", "Lghn"},
        {"Screen", "Scrn"},
        {"Color Dodge", "CDdg"},
        {"Linear Dodge", "linearDodge"},
        {"Lighter Color", "lighterColor"},
        {"Overlay", "Ovrl"},
        {"Soft Light", "SftL"},
        {"Hard Light", "HrdL"},
        {"Vivid Light", "vividLight"},
        {"Linear Light", "linearLight"},
        {"Pin Light", "pinLight"},
        {"Hard Mix", "hardMix"},
        {"Difference", "Dfrn"},
        {"Exclusion", "Xclu"},
        {"Subtract", "Sbtr"},
        {"Divide", "divide"},
        {"Hue", "H   "},
        {"Saturation", "Strt"},
        {"Color", "Clr "},
        {"Luminosity", "Lmns"},
    };
    for (const Row& row : Rows)
        if (row.Label == label) return row.Key;
    // An unknown label is written as normal blending and isn't an error.
    return "Nrml";
}

// The block is two descriptors in a row: the first holds the identifier, the second the effects.
// Effects are written in the order of the styles given.
std::vector<uint8_t> BuildStyleBlock(std::string_view identifier, std::span<const LayerStyle> styles,
                                     std::span<const KraAslPattern> patterns,
                                     const std::optional<KraGradientBoxes>& boxes, KraKritaDrawn kritaDrawn,
                                     const std::optional<KraBevelFit::Relief>& kritaRelief,
                                     const KraKritaGlows& kritaGlows) {
    Bytes out;
    WriteUInt32(out, 16);
    Descriptor identity("null");
    identity.AddText("Nm  ", "");
    identity.AddText("Idnt", identifier);
    identity.WriteTo(out);
    WriteUInt32(out, 16);
    Descriptor lefx("Lefx");
    lefx.AddUnitFloat("Scl ", "#Prc", 100);
    lefx.AddBool("masterFXSwitch", true);
    // A copy, as the visitor empties it once a bevel has taken it and the caller's value is const.
    std::optional<KraBevelFit::Relief> relief = kritaRelief;
    std::pair<bool, bool> glowsWritten{false, false};
    for (const LayerStyle& style : styles)
        std::visit(StyleWriters{lefx, patterns, boxes, kritaDrawn, relief, kritaGlows, glowsWritten}, style);
    Descriptor styl("Styl");
    // A descriptor without items: its header with the count 0.
    styl.Add("documentMode", Descriptor("documentMode"));
    // Must come after the loop over the styles: Add encodes the descriptor at once, and effects
    // added later would be missing.
    styl.Add("Lefx", lefx);
    styl.WriteTo(out);
    return out;
}

namespace {

// One pattern as the pattern sections of ASL files hold it: its header and
// a list of raw 8-bit channel arrays over its rectangle (grey or red, green
// and blue written; the other slots of the list empty).
Bytes PatternBytes(const KraAslPattern& pattern) {
    // Pixels must not be null, and its samples must cover width times height pixels: one byte each
    // for grey, four for colour.
    const EffectPixelSource& source = *pattern.Pixels;
    const uint32_t w = source.Width, h = source.Height;
    const size_t n = static_cast<size_t>(w) * h;
    const int channels = pattern.Gray ? 1 : 3;
    Bytes out;
    WriteUInt32(out, 1);
    WriteUInt32(out, pattern.Gray ? 1 : 3);
    // The size is written in 16 bits here and in 32 below, so the two agree for sides up to 65535.
    WriteUInt16(out, h);
    WriteUInt16(out, w);
    WriteUnicodeString(out, pattern.Name);
    // The length is a single byte, so length and text are both cut at 255: an identifier of 300
    // bytes is written as its first 255. For a shorter one substr gives the whole text.
    out.push_back(static_cast<uint8_t>(std::min<size_t>(pattern.Id.size(), 255)));
    WriteAscii(out, std::string_view(pattern.Id).substr(0, 255));
    // Collected apart because its size in bytes is written ahead of it.
    Bytes list;
    // The order is top, left, bottom, right, so the height comes before the width.
    for (const int32_t edge : {0, 0, static_cast<int32_t>(h), static_cast<int32_t>(w)}) WriteInt32Value(list, edge);
    constexpr uint32_t Slots = 24;
    WriteUInt32(list, Slots);
    for (int c = 0; c < channels; ++c) {
        WriteUInt32(list, 1);
        // The bytes that follow this length: 4 for the depth, 16 for the edges, 2 for the depth
        // again, 1 more and then the n samples. A pattern of 2 by 2 gives 27. It must change with
        // the fields written below.
        WriteUInt32(list, static_cast<uint32_t>(23 + n));
        WriteUInt32(list, 8);
        for (const int32_t edge : {0, 0, static_cast<int32_t>(h), static_cast<int32_t>(w)}) WriteInt32Value(list, edge);
        WriteUInt16(list, 8);
        list.push_back(0);
        const size_t step = pattern.Gray ? 1 : 4;
        // Takes the samples of one channel out of the interleaved pixels: for colour, channel 1 of
        // pixel 2 is sample 2 * 4 + 1 = 9. The fourth sample of each pixel is skipped.
        for (size_t i = 0; i < n; ++i) list.push_back(source.Samples[i * step + static_cast<size_t>(c)]);
    }
    // The remaining channel slots, the user mask and the sheet mask.
    for (uint32_t slot = static_cast<uint32_t>(channels); slot < Slots + 2; ++slot) WriteUInt32(list, 0);
    WriteUInt32(out, 3);
    WriteUInt32(out, static_cast<uint32_t>(list.size()));
    out.insert(out.end(), list.begin(), list.end());
    return out;
}

}  // namespace

// The input is checked in full before the first byte is written, so a bad entry throws without
// partial output. The patterns are optional; without them their section has the length 0.
std::vector<uint8_t> WriteAslStyles(std::span<const KraAslStyleSource> stylesPerLayer,
                                    std::span<const KraAslPattern> patterns) {
    for (const KraAslStyleSource& source : stylesPerLayer) {
        if (source.Styles.empty())
            throw ArgumentError("Every ASL style entry must carry at least one style", "stylesPerLayer");
        if (IsNullOrWhiteSpace(source.Uuid))
            throw ArgumentError("Every ASL style entry must carry a uuid", "stylesPerLayer");
    }
    if (stylesPerLayer.empty()) throw ArgumentError("At least one ASL style entry is required", "stylesPerLayer");
    Bytes out;
    WriteUInt16(out, 2);
    WriteAscii(out, "8BSL");
    WriteUInt16(out, 3);
    Bytes section;
    for (const KraAslPattern& pattern : patterns) {
        const Bytes bytes = PatternBytes(pattern);
        // The length of the pattern without its padding, so a reader has to round it up to a
        // multiple of four to find the next one.
        WriteUInt32(section, static_cast<uint32_t>(bytes.size()));
        section.insert(section.end(), bytes.begin(), bytes.end());
        // The section has a buffer of its own, so the padding counts from its start and each
        // pattern begins at a multiple of four there.
        PadToFourBytes(section);
    }
    // This length does include the padding between and after the patterns.
    WriteUInt32(out, static_cast<uint32_t>(section.size()));
    out.insert(out.end(), section.begin(), section.end());
    WriteUInt32(out, static_cast<uint32_t>(stylesPerLayer.size()));
    for (const KraAslStyleSource& source : stylesPerLayer) {
        // Every block gets the whole list of patterns, as a stroke looks up the identifier of its
        // pattern there.
        const Bytes block = BuildStyleBlock(source.Uuid, source.Styles, patterns, source.Boxes, source.KritaDrawn,
                                            source.KritaRelief, source.KritaGlows);
        // The blocks follow each other without padding, so this exact length is what leads to the
        // next one. Padding comes once, after the last block.
        WriteUInt32(out, static_cast<uint32_t>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    PadToFourBytes(out);
    return out;
}

}  // namespace zamo::kra::KraAslDescriptorWriter

/*
 * Turns stored layer-effect settings into LayerEffect objects, from parsed descriptors or from
 * fixed-layout legacy records. ReadLfx2 parses a block at several possible starts, lets
 * CollectEffects walk each resulting tree, and keeps the reading that gives the most effects. The
 * walker maps an object's key to a kind, and BuildEffect picks the builder for that kind, which
 * reads its values through a Reader with a fallback for each missing one. ParseLrFx instead steps
 * through records by byte offset and fills the effects directly. Both paths share the blend-code
 * tables and end in ClampImported, so sizes and distances have the same limits whichever way they
 * came in.
 */
#include "io/psd/PsdEffectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "document/BlendModes.h"
#include "document/Contours.h"
#include "io/psd/PsdImporter.h"

namespace zamo::psd {

using namespace DescriptorAccessors;

namespace EffectVocabulary {

namespace {

// Key is compared exactly, case included, which is why "sofi" and "SoFi" each have a row. Kind
// must be spelled as in BuildEffect's table, or the walker drops the effect without a word.
struct KindRow {
    std::string_view Key, Kind;
};

// Pattern overlays are stored under "patternFill" in PSD files too, so both
// families know that key.
constexpr KindRow Kinds[] = {
    {"DrSh", "DropShadow"},
    {"dropShadowMulti", "DropShadow"},
    {"IrSh", "InnerShadow"},
    {"innerShadowMulti", "InnerShadow"},
    {"OrGl", "OuterGlow"},
    {"IrGl", "InnerGlow"},
    {"ebbl", "BevelEmboss"},
    {"lagl", "Satin"},
    {"sofi", "ColorOverlay"},
    {"SoFi", "ColorOverlay"},
    {"solidFillMulti", "ColorOverlay"},
    {"GrFl", "GradientOverlay"},
    {"gradientFillMulti", "GradientOverlay"},
    {"PtFl", "PatternOverlay"},
    {"patternFill", "PatternOverlay"},
    {"FrFX", "Stroke"},
    {"frameFXMulti", "Stroke"},
};

// The two families spell some modes differently: difference is "Dffc" in one and "Dfrn" in the
// other, subtract "Subt" and "Sbtr". A code is looked up in its own family's list alone, so "Dffc"
// read as the other family is unknown.
struct BlendRow {
    BlendMode Mode;
    std::vector<std::string_view> Psd, Kra;
};

// Built on the first call and kept for the life of the program; FindMode hands out pointers to
// these rows, so the vector must not change afterwards.
const std::vector<BlendRow>& BlendRows() {
    static const std::vector<BlendRow> rows = {
        {BlendMode::Normal, {"Nrml", "normal"}, {"Nrml", "normal"}},
        {BlendMode::Dissolve, {"Dslv", "dissolve"}, {"Dslv", "dissolve"}},
        {BlendMode::Darken, {"Drkn", "darken"}, {"Drkn", "darken"}},
        {BlendMode::Multiply, {"Mltp", "multiply"}, {"Mltp", "multiply"}},
        {BlendMode::ColorBurn, {"CBrn", "colorBurn"}, {"CBrn", "colorBurn"}},
        {BlendMode::LinearBurn, {"LBrn", "linearBurn"}, {"linearBurn"}},
        {BlendMode::DarkerColor, {"DKrC", "darkerColor"}, {"darkerColor"}},
        {BlendMode::Lighten, {"Lghn", "lighten"}, {"Lghn", "lighten"}},
        {BlendMode::Screen, {"Scrn", "screen"}, {"Scrn", "screen"}},
        {BlendMode::ColorDodge, {"CDdg", "colorDodge"}, {"CDdg", "colorDodge"}},
        {BlendMode::LinearDodge, {"LDdg", "linearDodge"}, {"linearDodge"}},
        {BlendMode::LighterColor, {"LtCl", "lighterColor"}, {"lighterColor"}},
        {BlendMode::Overlay, {"Ovrl", "overlay"}, {"Ovrl", "overlay"}},
        {BlendMode::SoftLight, {"SftL", "softLight"}, {"SftL", "softLight"}},
        {BlendMode::HardLight, {"HrdL", "hardLight"}, {"HrdL", "hardLight"}},
        {BlendMode::VividLight, {"VvdL", "vividLight"}, {"vividLight"}},
        {BlendMode::LinearLight, {"LnrL", "linearLight"}, {"linearLight"}},
        {BlendMode::PinLight, {"PnLt", "pinLight"}, {"pinLight"}},
        {BlendMode::HardMix, {"HrdM", "hardMix"}, {"hardMix"}},
        {BlendMode::Difference, {"Dffc", "difference"}, {"Dfrn", "difference"}},
        {BlendMode::Exclusion, {"Xclu", "exclusion"}, {"Xclu", "exclusion"}},
        {BlendMode::Subtract, {"Subt", "subtract"}, {"Sbtr", "subtract"}},
        {BlendMode::Divide, {"ClcD", "divide"}, {"divide"}},
        {BlendMode::Hue, {"H   ", "hue"}, {"H   ", "hue"}},
        {BlendMode::Saturation, {"Strt", "saturation"}, {"Strt", "saturation"}},
        {BlendMode::Color, {"Clr ", "color"}, {"Clr ", "color"}},
        {BlendMode::Luminosity, {"Lmns", "luminosity"}, {"Lmns", "luminosity"}},
    };
    return rows;
}

// Folds ASCII letters alone, independent of the locale. The sizes are compared first because
// std::equal reads as many characters from b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

const BlendRow* FindMode(EffectFamily family, std::string_view code) {
    if (code.empty()) return nullptr;
    for (const BlendRow& row : BlendRows())
        for (std::string_view c : family == EffectFamily::Psd ? row.Psd : row.Kra)
            if (EqualsIgnoringCase(c, code)) return &row;
    return nullptr;
}

}  // namespace

// Gives an empty view for an unknown key, which callers test with empty(). The family plays no
// part in the lookup: both share one table.
std::string_view Resolve(EffectFamily, std::string_view key) {
    for (const KindRow& row : Kinds)
        if (row.Key == key) return row.Kind;
    return {};
}

// An unknown or empty code becomes Normal, so the result alone cannot tell "unknown" from a stored
// normal mode; KnowsMode answers that.
BlendMode ResolveMode(EffectFamily family, std::string_view code) {
    const BlendRow* row = FindMode(family, code);
    return row ? row->Mode : BlendMode::Normal;
}

bool KnowsMode(EffectFamily family, std::string_view code) { return FindMode(family, code) != nullptr; }

}  // namespace EffectVocabulary

namespace {

// The ranges the style editor offers. Files may store anything, and the
// renderer sizes its buffers from these amounts.
void ClampImported(LayerEffect& e) {
    // NaN needs its own test: it fails the comparisons inside std::clamp and would come out
    // unchanged. It becomes the lower limit, while an infinity lands on the nearer limit.
    auto clamp = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
    e.SetSize(clamp(e.Size(), 0, 250));
    e.SetDistance(clamp(e.Distance(), 0, 30000));
    e.SetSpread(clamp(e.Spread(), 0, 100));
    e.SetChoke(clamp(e.Choke(), 0, 100));
    e.SetRange(clamp(e.Range(), 0, 100));
    e.SetNoise(clamp(e.Noise(), 0, 100));
    e.SetSoften(clamp(e.Soften(), 0, 16));
    // Depth starts at 1 rather than 0 and is limited for bevels alone; other kinds keep what they
    // hold.
    if (e.Kind() == "BevelEmboss") e.SetDepth(clamp(e.Depth(), 1, 1000));
}

std::shared_ptr<LayerEffect> NewEffect(std::string_view kind, bool enabled) {
    auto e = std::make_shared<LayerEffect>();
    e->SetKind(std::string(kind));
    e->SetEnabled(enabled);
    return e;
}

// Converting a float outside the range of uint32_t is undefined, so the ends are handled first.
// The constant rounds to 2^32 as a float, and the next float below it still fits. Fractions are
// cut off: 2.9 gives 2.
uint32_t UnsignedCode(float v) {
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 4294967295.0f) return UINT32_MAX;
    return static_cast<uint32_t>(v);
}

// In each alias list the order is the priority: the first key that holds a value of the wanted
// kind wins, and a key with another kind of value is passed over.
constexpr std::string_view AngleKeys[] = {"lagl", "Angl"};
constexpr std::string_view AltitudeKeys[] = {"Lald", "Altd"};
constexpr std::string_view BlendKeys[] = {"Md  ", "Glbl"};
constexpr std::string_view SoftenKeys[] = {"Sftn", "soft"};
constexpr std::string_view SizeKeys[] = {"Sz  ", "Siz "};
constexpr std::string_view StrokeStyleKeys[] = {"Styl", "Stl "};
constexpr std::string_view PhaseKeys[] = {"phase", "phas", "Ofst"};

// A view of one effect object for the length of a build. D is a reference, so the descriptor must
// outlive the Reader.
struct Reader {
    EffectFamily Family;
    const DescriptorStructure& D;

    float Number(std::string_view key, float fallback) const { return DescGetUnitF32(D, key).value_or(fallback); }
    // The fallback is a percentage like the stored value, and the division applies to both: 75
    // gives 0.75, stored or not.
    float Opacity(std::string_view key, float fallback) const { return Number(key, fallback) / 100.0f; }
    bool Flag(std::string_view key, bool fallback = false) const { return DescGetBool(D, key).value_or(fallback); }
    // The fallback stands in for a missing code, not for an unknown one. A bevel without "hglM"
    // gets Screen, but one with an unrecognised code there gets Normal.
    BlendMode BlendOf(std::optional<std::string> code, std::string_view fallback) const {
        return EffectVocabulary::ResolveMode(Family, code ? std::string_view(*code) : fallback);
    }
    BlendMode Blend(std::string_view key, std::string_view fallback) const {
        return BlendOf(DescGetEnum(D, key), fallback);
    }
    Rgba Color(Rgba fallback) const { return ParseColorFromEntries(D).value_or(fallback); }
    // Null when the object has no readable contour; callers that need a curve must supply their
    // own, as the bevel does for its gloss.
    ContourPtr Contour(std::string_view key) const {
        auto c = ParseContourFromKey(D, key);
        return c ? std::make_shared<const ContourCurve>(std::move(*c)) : nullptr;
    }

    // Outside the PSD family the global-light setter is not called at all, so the effect keeps its
    // initial value instead of being switched off.
    void CommonFlags(LayerEffect& e) const {
        // A PSD effect's angle follows the document's global light when it says so.
        if (Family == EffectFamily::Psd) e.SetUseGlobalLight(Flag("uglg"));
        e.SetAntiAlias(Flag("AntA"));
        e.SetKnockOut(Flag("layerConceals"));
        e.SetDither(Flag("Dthr"));
        e.SetAntiAliasGloss(Flag("antialiasGloss"));
        e.SetUseShape(Flag("useShape"));
    }
    // Shadows and glows: "Ckmt" is the outer kind's spread and the inner kind's choke.
    void Spread(LayerEffect& e, bool outer) const {
        if (outer)
            e.SetSpread(Number("Ckmt", 0));
        else
            e.SetChoke(Number("Ckmt", 0));
        e.SetSize(Number("blur", 5));
        e.SetNoise(Number("Nose", 0));
    }
    // A null object is allowed and gives zero offsets, so callers can pass the result of a lookup
    // straight in.
    void Offsets(LayerEffect& e, const DescriptorStructure* o) const {
        e.SetOffsetHorizontal(o ? DescGetUnitF32(*o, "Hrzn").value_or(0) : 0);
        e.SetOffsetVertical(o ? DescGetUnitF32(*o, "Vrtc").value_or(0) : 0);
    }
};

// Serves both shadow kinds; the kind set by NewEffect decides whether "Ckmt" ends up as spread or
// as choke.
void BuildShadow(const Reader& r, LayerEffect& e) {
    const bool drop = e.Kind() == "DropShadow";
    e.SetBlendMode(r.BlendOf(FirstEnum(r.D, BlendKeys), "Nrml"));
    e.SetColor(r.Color({0, 0, 0, 255}));
    e.SetOpacity(r.Opacity("Opct", 100));
    e.SetAngle(FirstAngle(r.D, AngleKeys).value_or(120));
    e.SetDistance(r.Number("Dstn", 5));
    r.Spread(e, drop);
    e.SetContour(r.Contour("TrnS"));
    r.CommonFlags(e);
}

void BuildGlow(const Reader& r, LayerEffect& e) {
    const bool outer = e.Kind() == "OuterGlow";
    // Parsed before the colour because its first stop may serve as the fallback. The order is the
    // glow's own colour, then the first stop, then yellow.
    const GradientDef gradient = ParseGradientFromEntries(r.D);
    e.SetBlendMode(r.BlendOf(FirstEnum(r.D, BlendKeys), "Nrml"));
    Rgba fallback{255, 255, 0, 255};
    if (!gradient.ColorStops.empty()) fallback = gradient.ColorStops.front().Color;
    e.SetColor(r.Color(fallback));
    e.SetOpacity(r.Opacity("Opct", 100));
    r.Spread(e, outer);
    const auto technique = DescGetEnum(r.D, "GlwT");
    e.SetTechnique(technique && (*technique == "SfBL" || *technique == "SftR") ? Technique::Smooth
                                                                               : Technique::ChiselHard);
    // Comparing an absent optional with text is simply false, so a missing "glwS" gives 0. An
    // outer glow keeps its initial source.
    if (!outer) e.SetSource(DescGetEnum(r.D, "glwS") == "SrcC" ? 1 : 0);
    e.SetJitter(r.Number("ShdN", 0));
    // A gradient without colours is stored as null, which marks the glow as a plain-colour one;
    // gradient overlays differ and hold an object even when it is empty.
    e.SetGradient(gradient.HasColors() ? std::make_shared<const GradientDef>(gradient) : nullptr);
    e.SetInvert(r.Flag("Rvrs"));
    e.SetRange(r.Number("Inpr", 50));
    e.SetContour(r.Contour("TrnS"));
    r.CommonFlags(e);
}

// The style may be stored as a number or as an enumerator, and the number is tried first. Both
// forms are brought to one code from 1 to 5, where 1, the inner bevel, also covers missing and
// unknown values.
void BuildBevelEmboss(const Reader& r, LayerEffect& e) {
    uint32_t code = 1;
    if (auto n = DescGetUnitF32(r.D, "bvlS")) {
        code = UnsignedCode(*n);
    } else if (auto s = DescGetEnum(r.D, "bvlS")) {
        code = *s == "OtrB" ? 2 : *s == "Embs" ? 3 : *s == "PlEb" ? 4 : (*s == "strokeEmboss" || *s == "SlEb") ? 5 : 1;
    }
    // These codes lie one above those BevelStyleFromValue takes for legacy records: the outer
    // bevel is 2 here and 1 there. The two mappings cannot be merged without shifting one of them.
    e.SetStyle(code == 2   ? BevelStyle::OuterBevel
               : code == 3 ? BevelStyle::Emboss
               : code == 4 ? BevelStyle::PillowEmboss
               : code == 5 ? BevelStyle::StrokeEmboss
                           : BevelStyle::InnerBevel);
    // The empty string matches neither list, so a missing technique ends as Smooth, the same as an
    // unknown one.
    const std::string technique = DescGetEnum(r.D, "bvlT").value_or("");
    e.SetTechnique(technique == "PrBL" || technique == "SfHL"   ? Technique::ChiselHard
                   : technique == "Slmt" || technique == "SfSL" ? Technique::ChiselSoft
                                                                : Technique::Smooth);
    e.SetDirection(DescGetEnum(r.D, "bvlD") == "Out " ? Direction::Down : Direction::Up);
    e.SetDepth(r.Number("srgR", 100));
    e.SetSize(r.Number("blur", 5));
    e.SetSoften(FirstUnitFloat(r.D, SoftenKeys).value_or(0));
    e.SetAngle(FirstAngle(r.D, AngleKeys).value_or(120));
    e.SetAltitude(FirstUnitFloat(r.D, AltitudeKeys).value_or(30));
    e.SetHighlightBlend(r.Blend("hglM", "Scrn"));
    // Read by its own key, because a bevel carries two colours and ParseColorFromEntries would
    // return the first it finds for both.
    e.SetHighlightColor(ParseColorFromKey(r.D, "hglC").value_or(Rgba{255, 255, 255, 255}));
    e.SetHighlightOpacity(r.Opacity("hglO", 75));
    e.SetShadowBlend(r.Blend("sdwM", "Mltp"));
    e.SetShadowColor(ParseColorFromKey(r.D, "sdwC").value_or(Rgba{0, 0, 0, 255}));
    e.SetShadowOpacity(r.Opacity("sdwO", 75));
    e.SetUseTexture(r.Flag("useTexture"));
    // The flags are set one by one here instead of through CommonFlags, which would also write
    // knock-out and dither; a bevel leaves those two at their initial values.
    if (r.Family == EffectFamily::Psd) e.SetUseGlobalLight(r.Flag("uglg"));
    e.SetAntiAliasGloss(r.Flag("antialiasGloss"));
    e.SetUseShape(r.Flag("useShape"));
    e.SetAntiAlias(r.Flag("AntA"));
    e.SetTextureInvert(r.Flag("InvT"));
    e.SetTextureAlign(r.Flag("Algn", true));
    e.SetTextureScale(r.Number("Scl ", 100));
    e.SetTextureDepth(r.Number("textureDepth", 100));
    e.SetTexturePatternId(DescGetPatternText(r.D, "Ptrn", "Idnt").value_or(""));
    e.SetTexturePatternName(DescGetPatternText(r.D, "Ptrn", "Nm  ").value_or(""));
    r.Offsets(e, FirstObject(r.D, PhaseKeys));
    // In a bevel "MpgS" shapes the edge and "TrnS" the gloss, whereas shadows and glows take their
    // main contour from "TrnS".
    e.SetContour(r.Contour("MpgS"));
    ContourPtr gloss = r.Contour("TrnS");
    // The gloss contour is never null after this, unlike the main contour, which stays null when
    // none is stored.
    e.SetGlossContour(gloss ? gloss : Contours::LinearContour("Linear"));
}

// Size is read here rather than through Spread, since satin has neither spread nor choke and its
// fallbacks differ: size 14 and distance 11. Inversion is under "Invr", not the "Rvrs" of glows
// and gradients.
void BuildSatin(const Reader& r, LayerEffect& e) {
    e.SetBlendMode(r.Blend("Md  ", "Mltp"));
    e.SetColor(r.Color({0, 0, 0, 255}));
    e.SetOpacity(r.Opacity("Opct", 50));
    e.SetAngle(FirstAngle(r.D, AngleKeys).value_or(19));
    e.SetDistance(r.Number("Dstn", 11));
    e.SetSize(r.Number("blur", 14));
    e.SetInvert(r.Flag("Invr"));
    e.SetContour(r.Contour("MpgS"));
    r.CommonFlags(e);
}

void BuildColorOverlay(const Reader& r, LayerEffect& e) {
    e.SetBlendMode(r.Blend("Md  ", "Nrml"));
    e.SetOpacity(r.Opacity("Opct", 100));
    e.SetColor(r.Color({0, 0, 0, 255}));
    r.CommonFlags(e);
}

// The gradient with its style, as gradient overlays and gradient strokes
// store it.
GradientDef StyledGradient(const Reader& r) {
    // The style is accepted by its four-character code or its long name; whatever matches neither,
    // a missing "Type" included, stays linear.
    const std::string type = DescGetEnum(r.D, "Type").value_or("");
    GradientStyle style = GradientStyle::Linear;
    if (type == "Rflc" || type == "reflected")
        style = GradientStyle::Reflected;
    else if (type == "Rdl " || type == "radial")
        style = GradientStyle::Radial;
    else if (type == "Angl" || type == "angle")
        style = GradientStyle::Angle;
    else if (type == "Dmnd" || type == "diamond")
        style = GradientStyle::Diamond;
    GradientDef gradient = ParseGradientFromEntries(r.D);
    gradient.GradientType = static_cast<uint32_t>(style);
    return gradient;
}

// Where the gradient lies: angle, scale, offsets and direction.
void GradientPlacement(const Reader& r, LayerEffect& e) {
    // DescGetAngle keeps the sign of an angle stored as a whole number, which the plain number
    // lookup does not promise.
    e.SetAngle(DescGetAngle(r.D, "Angl").value_or(90));
    e.SetScale(r.Number("Scl ", 100));
    r.Offsets(e, DescGetObject(r.D, "Ofst"));
    e.SetInvert(r.Flag("Rvrs"));
}

void BuildGradientOverlay(const Reader& r, LayerEffect& e) {
    // Set even when no colours were found, so an overlay built here has a gradient object that may
    // be empty but is not null.
    e.SetGradient(std::make_shared<const GradientDef>(StyledGradient(r)));
    e.SetBlendMode(r.Blend("Md  ", "Nrml"));
    e.SetOpacity(r.Opacity("Opct", 100));
    GradientPlacement(r, e);
    r.CommonFlags(e);
    e.SetAlignWithLayer(r.Flag("Algn", true));
}

// Only the pattern's id and name are recorded here; finding the pattern itself is left to whoever
// uses the effect.
void BuildPatternOverlay(const Reader& r, LayerEffect& e) {
    e.SetBlendMode(r.Blend("Md  ", "Nrml"));
    e.SetOpacity(r.Opacity("Opct", 100));
    e.SetAngle(DescGetAngle(r.D, "Angl").value_or(0));
    e.SetScale(r.Number("Scl ", 100));
    r.Offsets(e, FirstObject(r.D, PhaseKeys));
    e.SetPatternId(DescGetPatternText(r.D, "Ptrn", "Idnt").value_or(""));
    e.SetPatternName(DescGetPatternText(r.D, "Ptrn", "Nm  ").value_or(""));
    r.CommonFlags(e);
    e.SetAlignWithLayer(r.Flag("Algn", true));
}

void BuildStroke(const Reader& r, LayerEffect& e) {
    // The enumerator form comes first and treats an unknown code as Outside. Without one the
    // numeric "Stl " decides, and when that is missing too, the fallback 1 means Inside.
    if (auto style = FirstEnum(r.D, StrokeStyleKeys)) {
        const std::string& s = *style;
        e.SetPosition(s == "InsF" || s == "InrB" || s == "In  " || s == "InF " ? StrokePosition::Inside
                      : s == "CtrF" || s == "Cent" || s == "Ctr "              ? StrokePosition::Center
                                                                               : StrokePosition::Outside);
    } else {
        const uint32_t code = UnsignedCode(r.Number("Stl ", 1));
        e.SetPosition(code == 1   ? StrokePosition::Inside
                      : code == 2 ? StrokePosition::Center
                                  : StrokePosition::Outside);
    }
    // The same two forms as the position: an enumerator if there is one, else a number where 1 is
    // gradient, 2 is pattern and anything else, a missing value included, is colour.
    if (auto fill = DescGetEnum(r.D, "PntT")) {
        e.SetFillType(*fill == "GrFl" || *fill == "Grdn" ? StrokeFillType::Gradient
                      : *fill == "Ptrn"                  ? StrokeFillType::Pattern
                                                         : StrokeFillType::Color);
    } else {
        const uint32_t code = UnsignedCode(r.Number("PntT", 0));
        e.SetFillType(code == 1   ? StrokeFillType::Gradient
                      : code == 2 ? StrokeFillType::Pattern
                                  : StrokeFillType::Color);
    }
    e.SetBlendMode(r.Blend("Md  ", "Nrml"));
    e.SetOpacity(r.Opacity("Opct", 100));
    e.SetSize(FirstUnitFloat(r.D, SizeKeys).value_or(3));
    // Gradient and pattern strokes keep their fill, and their colour falls
    // back to the gradient's first stop rather than to a warning red.
    Rgba fallback{255, 0, 0, 255};
    // Reads back the fill type set above, so that step has to come first.
    if (e.FillType() == StrokeFillType::Gradient) {
        GradientDef gradient = StyledGradient(r);
        if (gradient.HasColors()) {
            // The stops are tested apart from HasColors because front() on an empty vector is
            // undefined. The colour is copied out before the gradient is moved on the next line.
            if (!gradient.ColorStops.empty()) fallback = gradient.ColorStops.front().Color;
            e.SetGradient(std::make_shared<const GradientDef>(std::move(gradient)));
            GradientPlacement(r, e);
            e.SetAlignWithLayer(r.Flag("Algn", true));
        }
    } else if (e.FillType() == StrokeFillType::Pattern) {
        e.SetPatternId(DescGetPatternText(r.D, "Ptrn", "Idnt").value_or(""));
        e.SetPatternName(DescGetPatternText(r.D, "Ptrn", "Nm  ").value_or(""));
        e.SetAngle(DescGetAngle(r.D, "Angl").value_or(0));
        e.SetScale(r.Number("Scl ", 100));
        r.Offsets(e, FirstObject(r.D, PhaseKeys));
    }
    // Comes after the fill because the gradient branch may have replaced the fallback. A colour
    // stored with the stroke still wins over it.
    e.SetColor(r.Color(fallback));
    r.CommonFlags(e);
}

}  // namespace

namespace EffectBuilders {

// Gives null for a kind without a row. The kind text is also stored on the effect, and the shared
// shadow and glow builders branch on it, so a renamed kind must change in those places too.
std::shared_ptr<LayerEffect> BuildEffect(EffectFamily family, std::string_view kind, const DescriptorStructure& d) {
    using Build = void (*)(const Reader&, LayerEffect&);
    struct Row {
        std::string_view Kind;
        Build Fn;
    };
    static constexpr Row Rows[] = {
        {"DropShadow", BuildShadow},
        {"InnerShadow", BuildShadow},
        {"OuterGlow", BuildGlow},
        {"InnerGlow", BuildGlow},
        {"BevelEmboss", BuildBevelEmboss},
        {"Satin", BuildSatin},
        {"ColorOverlay", BuildColorOverlay},
        {"GradientOverlay", BuildGradientOverlay},
        {"PatternOverlay", BuildPatternOverlay},
        {"Stroke", BuildStroke},
    };
    for (const Row& row : Rows) {
        if (row.Kind != kind) continue;
        // An effect object without "enab" counts as switched on.
        auto e = NewEffect(kind, DescGetBool(d, "enab").value_or(true));
        row.Fn(Reader{family, d}, *e);
        // Runs after the builder, so fallbacks and file values alike end within the limits.
        ClampImported(*e);
        return e;
    }
    return nullptr;
}

}  // namespace EffectBuilders

namespace EffectWalker {

namespace {

// Guesses the kind of an object whose key does not name it, from the keys it holds; the type of
// their values is not looked at. The tests overlap, so they run from the most telling to the
// least. Kinds it cannot name, such as strokes and inner shadows, are not returned.
std::string_view ClassifyChFX(const DescriptorStructure& d) {
    auto has = [&](std::string_view k) { return d.Find(k) != nullptr; };
    auto all = [&](std::initializer_list<std::string_view> keys) { return std::all_of(keys.begin(), keys.end(), has); };
    if (has("hglC") || has("sdwC") || has("bvlS") || has("bvlT") || has("bvlD")) return "BevelEmboss";
    // Must precede the drop shadow test: a satin that also stores "Clr " has "Dstn" and "blur" as
    // well and would pass for a shadow.
    if (all({"lagl", "Dstn", "blur", "Invr"})) return "Satin";
    if (all({"Dstn", "blur", "Clr "})) return "DropShadow";
    // Must follow the drop shadow test, since a shadow with "Ckmt" fits this one too; the distance
    // is what sets them apart.
    if (all({"Ckmt", "blur", "Clr "})) return "OuterGlow";
    if (has("Grad")) return "GradientOverlay";
    // The exclusions leave out incomplete shadows and glows: an object with "Clr " and "Dstn" but
    // no "blur" gets this far and is given no kind.
    if (has("Clr ") && !has("Dstn") && !has("lagl") && !has("Ckmt")) return "ColorOverlay";
    return {};
}

void Append(EffectFamily family, std::string_view kind, const DescriptorStructure& d, EffectList& effects) {
    if (auto e = EffectBuilders::BuildEffect(family, kind, d)) effects.push_back(std::move(e));
}

}  // namespace

// Walks the tree depth first in key order, adding an effect before those nested inside it. New
// effects go at the end, and what the list already holds is left alone.
void CollectEffects(EffectFamily family, const DescriptorStructure& d, EffectList& effects) {
    for (const std::string& key : d.Keys) {
        const DescriptorField* value = d.Find(key);
        // Some names serve twice: "lagl" is a satin object at one level and an angle inside an
        // effect at another. The kind is used only where the value is an object or a list, so the
        // angle adds nothing.
        const std::string_view kind = EffectVocabulary::Resolve(family, key);
        if (const auto* object = value->As<FieldDescriptor>()) {
            const DescriptorStructure& child = *object->Value;
            // "ChFX" has no row in the kind table, so an object is appended here or after the
            // guess below, not both.
            if (!kind.empty()) Append(family, kind, child, effects);
            if (key == "ChFX")
                if (std::string_view k = ClassifyChFX(child); !k.empty()) Append(family, k, child, effects);
            // Objects of no known kind are entered too, which is how effects wrapped in other
            // containers are reached.
            CollectEffects(family, child, effects);
        } else if (const auto* list = value->As<FieldList>()) {
            // The "...Multi" lists hold one object per effect of their kind.
            for (const DescriptorField& item : list->Items) {
                const auto* object = item.As<FieldDescriptor>();
                if (!object) continue;
                if (!kind.empty()) Append(family, kind, *object->Value, effects);
                CollectEffects(family, *object->Value, effects);
            }
        }
    }
}

}  // namespace EffectWalker

namespace PsdEffectReader {

namespace {

// The first variable decides whenever it is set, so a value of 0 there turns tracing off even if
// the second one is 1.
bool Tracing() {
    const char* zamo = std::getenv("ZAMO_PSD_TRACE");
    if (zamo) return std::strcmp(zamo, "1") == 0;
    const char* legacy = std::getenv("DURV_PSD_TRACE");
    return legacy && std::strcmp(legacy, "1") == 0;
}

// File bytes reach the terminal escaped.
std::string Printable(std::string_view bytes) {
    std::string out;
    // The unsigned type matters: a byte above 0x7F held in a signed char would be negative and
    // print as more than two hex digits. The backslash is escaped as well, so an escape cannot be
    // confused with text from the file.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two digits and the closing NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// Throws below 12 bytes; beyond that, unreadable data gives a result whose Readable was not set
// here. Up to seven starts are tried, each without and then with the named form. One that parses
// but holds no effects still counts as readable.
Lfx2Result ReadLfx2(std::span<const uint8_t> data) {
    if (data.size() < 12) throw LayerEffectParseError("lfx2 too short");
    Lfx2Result best;
    bool found = false, hidden = false;
    for (uint32_t offset : {0u, 4u, 8u, 10u, 12u, 14u, 16u}) {
        // The offsets ascend, so once one lies past the end the rest do too.
        if (offset >= data.size()) break;
        for (bool named : {false, true}) {
            SliceCursor cursor(data, offset);
            DescriptorStructure d;
            try {
                d = PsdDescriptorParser::ReadDescriptorBody(cursor, {named, true, 1000});
            } catch (const std::exception&) {
                // A parse failure is expected for most wrong starts and just ends this attempt.
                continue;
            }
            EffectList effects;
            EffectWalker::CollectEffects(EffectFamily::Psd, d, effects);
            if (Tracing()) {
                if (named) {
                    std::string keys;
                    for (const std::string& k : d.Keys) keys += (keys.empty() ? "" : ",") + Printable(k);
                    std::fprintf(stderr, "[psd-lfx2] offset=%u named=true entries=%zu keys=%s effects=%zu\n", offset,
                                 d.Keys.size(), keys.c_str(), effects.size());
                } else {
                    std::fprintf(stderr, "[psd-lfx2] offset=%u named=false effects=%zu\n", offset, effects.size());
                }
            }
            // Strictly more effects are needed to replace an earlier reading, so ties go to the
            // lower offset and the unnamed form. Damaged and hidden are replaced along with the
            // effects, so they describe the reading that is kept.
            if (!found || effects.size() > best.Effects.size()) {
                best.Effects = std::move(effects);
                best.Damaged = d.Truncated;
                best.Readable = found = true;
                const bool* master = d.Get<bool>("masterFXSwitch");
                // A missing switch counts as on.
                hidden = master && !*master;
            }
        }
    }
    // Effects hidden as a whole (the layer's one switch over all of them) are
    // kept, each off, so that none is drawn.
    if (hidden)
        for (const std::shared_ptr<LayerEffect>& e : best.Effects) e->SetEnabled(false);
    return best;
}

// Drops the Readable and Damaged flags, so an empty list may mean no effects or nothing readable;
// callers that must tell these apart need ReadLfx2.
EffectList ParseLfx2(std::span<const uint8_t> data) { return ReadLfx2(data).Effects; }

namespace {

// Legacy values are whole numbers, or 16.16 fixed point when out of that range.
float Fixed(int32_t v) { return v > -65536 && v < 65536 ? static_cast<float>(v) : static_cast<float>(v / 65536.0); }

// Scales raw 16.16 values: 7864320 becomes 120.
constexpr double Q16 = 1.0 / 65536.0;

// Legacy records store the layer blend keys ("mul ", "scrn"); the descriptor
// codes are accepted besides. Pass-through is no effect mode.
BlendMode LegacyBlend(std::span<const uint8_t> data, uint64_t position) {
    const std::string key = ReadBlend(data, position);
    // Asked first because ResolveMode answers Normal for codes it does not know, so "mul " would
    // be lost before the layer-key lookup could see it.
    if (EffectVocabulary::KnowsMode(EffectFamily::Psd, key))
        return EffectVocabulary::ResolveMode(EffectFamily::Psd, key);
    const BlendMode mode = PsdImporter::PsdKeyToBlendMode(key);
    return mode == BlendMode::PassThrough ? BlendMode::Normal : mode;
}

// Offsets count from the record's four-byte length field, so the data proper starts at 4. The span
// runs on to the end of the whole block. The size tests cover the highest byte read: 44 for a
// shadow, hence 45. Gives null for a shorter body or a key without a branch, such as "cmnS".
std::shared_ptr<LayerEffect> StandardRecord(std::string_view key, std::span<const uint8_t> body) {
    auto i32 = [&](uint64_t at) { return ReadI32(body, at); };
    auto byte = [&](uint64_t at) { return at < body.size() ? body[at] : uint8_t{0}; };
    // The start is capped at the size because subspan past the end is undefined; an empty span
    // then reads as black.
    auto psdColor = [&](uint64_t at) { return ReadPsdColor(body.subspan(std::min<uint64_t>(at, body.size()))); };
    auto blend = [&](uint64_t at) { return LegacyBlend(body, at); };
    std::shared_ptr<LayerEffect> e;
    if ((key == "dsdw" || key == "isdw") && body.size() >= 45) {
        const bool drop = key == "dsdw";
        // The place of the enabled and opacity bytes differs between records: 42 and 44 here, 34
        // and 35 in glows, 27 and 26 in "sofi". Offsets cannot be carried over from one branch to
        // another.
        e = NewEffect(drop ? "DropShadow" : "InnerShadow", byte(42) != 0);
        e->SetSize(Fixed(i32(8)));
        e->SetAngle(Fixed(i32(16)));
        e->SetDistance(Fixed(i32(20)));
        e->SetColor(psdColor(24));
        e->SetBlendMode(blend(38));
        e->SetOpacity(byte(44) / 255.0f);
    } else if ((key == "oglw" && body.size() >= 36) || (key == "iglw" && body.size() >= 37)) {
        const bool outer = key == "oglw";
        e = NewEffect(outer ? "OuterGlow" : "InnerGlow", byte(34) != 0);
        e->SetSize(Fixed(i32(8)));
        e->SetColor(psdColor(16));
        e->SetBlendMode(blend(30));
        e->SetOpacity(byte(35) / 255.0f);
    } else if (key == "bevl" && body.size() >= 62) {
        e = NewEffect("BevelEmboss", byte(59) != 0);
        e->SetAngle(Fixed(i32(8)));
        e->SetDepth(Fixed(i32(12)));
        e->SetSize(Fixed(i32(16)));
        e->SetHighlightBlend(blend(24));
        e->SetShadowBlend(blend(32));
        e->SetHighlightColor(psdColor(36));
        e->SetShadowColor(psdColor(46));
        e->SetStyle(BevelStyleFromValue(byte(56)));
        e->SetHighlightOpacity(byte(57) / 255.0f);
        e->SetShadowOpacity(byte(58) / 255.0f);
        e->SetDirection(byte(61) ? Direction::Down : Direction::Up);
        // Technique and altitude are not read from this record, so both get fixed values, matching
        // the fallbacks of the descriptor form.
        e->SetTechnique(Technique::Smooth);
        e->SetAltitude(30);
    } else if (key == "sofi" && body.size() >= 38) {
        e = NewEffect("ColorOverlay", byte(27) != 0);
        e->SetBlendMode(blend(12));
        e->SetColor(psdColor(16));
        e->SetOpacity(byte(26) / 255.0f);
    }
    return e;
}

// Length counts the bytes after the four-character key and the two that follow it. CompactRecord
// indexes some bytes without a check, up to p[19], so a Length must stay above the highest index
// its branch uses.
struct CompactKind {
    std::string_view Key;
    uint32_t Length;
};
constexpr CompactKind CompactKinds[] = {{"DrSn", 41}, {"InSh", 41}, {"OrGl", 41}, {"IrGl", 41}, {"lagl", 41},
                                        {"ebbl", 61}, {"GrFl", 34}, {"PtFl", 26}, {"FrFX", 27}};

std::shared_ptr<LayerEffect> CompactRecord(std::string_view key, std::span<const uint8_t> p) {
    auto u16 = [&](uint64_t at) { return ReadU16(p, at); };
    auto i32 = [&](uint64_t at) { return ReadI32(p, at); };
    auto blend = [&](uint64_t at) { return LegacyBlend(p, at); };
    // Scales without the range test of Fixed: in these records a small number is a fraction and
    // not a whole value. As a share of one times 100, 32768 gives 50 percent.
    auto q = [](double v) { return static_cast<float>(v * Q16); };
    // The common head of shadows, glows and satin: enabled at 0, blend key at 1, colour at 5 and a
    // 16-bit opacity out of 255 at 9. Their own fields therefore start at 11.
    auto shared = [&](std::string_view kind) {
        auto e = NewEffect(kind, p[0] != 0);
        e->SetBlendMode(blend(1));
        e->SetColor(ReadColor(p, 5));
        e->SetOpacity(u16(9) / 255.0f);
        return e;
    };
    std::shared_ptr<LayerEffect> e;
    if (key == "DrSn" || key == "InSh") {
        e = shared(key == "DrSn" ? "DropShadow" : "InnerShadow");
        e->SetAngle(q(i32(11)));
        e->SetDistance(q(i32(15)));
        if (key == "DrSn")
            e->SetSpread(q(u16(19)) * 100);
        else
            e->SetChoke(q(u16(19)) * 100);
        e->SetSize(q(u16(21)));
    } else if (key == "OrGl" || key == "IrGl") {
        e = shared(key == "OrGl" ? "OuterGlow" : "InnerGlow");
        if (key == "OrGl")
            e->SetSpread(q(u16(19)) * 100);
        else
            e->SetChoke(q(u16(19)) * 100);
        e->SetSize(q(u16(21)));
    } else if (key == "lagl") {
        e = shared("Satin");
        e->SetAngle(q(i32(11)));
        e->SetDistance(q(u16(15)));
        e->SetSize(q(u16(17)));
        e->SetInvert(p[19] != 0);
    } else if (key == "ebbl") {
        // The bevel has a head of its own, with style, technique and direction before the enabled
        // byte at 6.
        e = NewEffect("BevelEmboss", p[6] != 0);
        e->SetStyle(BevelStyleFromValue(u16(0)));
        const uint16_t technique = u16(2);
        e->SetTechnique(technique == 1   ? Technique::ChiselHard
                        : technique == 2 ? Technique::ChiselSoft
                                         : Technique::Smooth);
        e->SetDirection(u16(4) ? Direction::Down : Direction::Up);
        // Depth, size and softening are plain whole numbers in this record, while the two angles
        // below are 16.16 fixed point.
        e->SetDepth(u16(7));
        e->SetSize(u16(9));
        e->SetSoften(u16(11));
        e->SetAngle(q(i32(13)));
        e->SetAltitude(q(i32(17)));
        e->SetHighlightBlend(blend(21));
        e->SetHighlightColor(ReadColor(p, 25));
        e->SetHighlightOpacity(u16(29) / 255.0f);
        e->SetShadowBlend(blend(31));
        e->SetShadowColor(ReadColor(p, 35));
        e->SetShadowOpacity(u16(39) / 255.0f);
    } else if (key == "GrFl" || key == "PtFl" || key == "FrFX") {
        const std::string_view kind = key == "GrFl" ? "GradientOverlay" : key == "PtFl" ? "PatternOverlay" : "Stroke";
        e = NewEffect(kind, p[0] != 0);
        e->SetBlendMode(blend(1));
        e->SetOpacity(u16(5) / 255.0f);
        if (key == "GrFl") {
            e->SetAngle(q(i32(7)));
            e->SetScale(q(u16(11)) * 100);
            // No gradient is read from this record; the empty one keeps the pointer from being
            // null, as in the descriptor form.
            e->SetGradient(std::make_shared<const GradientDef>());
        } else if (key == "PtFl") {
            e->SetScale(q(u16(7)) * 100);
        } else {
            // The same numeric codes as in BuildStroke, with 1 as inside and 2 as centre for the
            // position.
            const uint16_t position = u16(7), fill = u16(9);
            e->SetPosition(position == 1   ? StrokePosition::Inside
                           : position == 2 ? StrokePosition::Center
                                           : StrokePosition::Outside);
            e->SetFillType(fill == 1   ? StrokeFillType::Gradient
                           : fill == 2 ? StrokeFillType::Pattern
                                       : StrokeFillType::Color);
            e->SetSize(q(u16(11)));
            e->SetColor(ReadColor(p, 13));
        }
    }
    return e;
}

}  // namespace

// Walks the records in order and returns what it could read; damage after the first six bytes ends
// the walk but keeps the effects found so far.
EffectList ParseLrFx(std::span<const uint8_t> data) {
    if (data.size() < 6) throw LayerEffectParseError("lrFX too short");
    const uint64_t size = data.size();
    const uint16_t count = ReadU16(data, 2);
    EffectList effects;
    // The count comes from the file and may be as high as 65535, so it reserves room for at most
    // 64; the vector still grows beyond that if needed.
    effects.reserve(std::min<uint16_t>(count, 64));
    uint64_t j = 4;
    // Stops at the stored count or when fewer than six bytes remain, whichever comes first. Those
    // six bytes also cover the four compared next.
    for (uint32_t n = 0; n < count && j + 6 <= size; ++n) {
        // The signature is optional. With it, a record at 4 has its key at 8 and its length at 12;
        // without it, the key is at 4 and the rest starts at 10.
        const bool sign = std::memcmp(data.data() + j, "8BIM", 4) == 0;
        const uint64_t keyAt = sign ? j + 4 : j;
        const uint64_t b = sign ? j + 8 : j + 6;
        if (b > size || keyAt + 4 > size) break;
        const std::string key(data.begin() + static_cast<ptrdiff_t>(keyAt),
                              data.begin() + static_cast<ptrdiff_t>(keyAt) + 4);
        uint64_t next;
        const auto compact = std::find_if(std::begin(CompactKinds), std::end(CompactKinds),
                                          [&](const CompactKind& c) { return c.Key == key; });
        static constexpr std::string_view Standard[] = {"cmnS", "dsdw", "isdw", "oglw", "iglw", "bevl", "sofi"};
        if (std::find(std::begin(Standard), std::end(Standard), key) != std::end(Standard)) {
            // A length of 41 at position 12 puts the next record at 12 + 4 + 41 = 57. The sum is
            // done in 64 bits, so a huge length points past the end and stops the loop instead of
            // wrapping round.
            const uint64_t s = ReadU32(data, b);
            // The length is not held against the data first, so a last record whose length
            // overshoots still gives its effect if the bytes needed are there.
            if (auto e = StandardRecord(key, data.subspan(b))) effects.push_back(std::move(e));
            next = b + 4 + s;
        } else if (compact != std::end(CompactKinds)) {
            // Compact records store no length, so it comes from the table. A body cut short is
            // skipped whole, and the position past the end then stops the loop.
            next = j + 6 + compact->Length;
            if (next <= size)
                if (auto e = CompactRecord(key, data.subspan(j + 6, compact->Length))) effects.push_back(std::move(e));
        } else {
            // An unknown signed record is skipped by its stored length. Without a signature there
            // is no length to trust, so the walk moves on six bytes and tries again there.
            next = sign ? b + 4 + ReadU32(data, b) : j + 6;
        }
        if (next <= j) break;
        j = next;
    }
    // These effects do not pass through BuildEffect, so the limits are applied here: a bevel depth
    // of 0 becomes 1.
    for (auto& e : effects) ClampImported(*e);
    return effects;
}

}  // namespace PsdEffectReader

}  // namespace zamo::psd

/*
 * Describes the layer style editor as tables and moves values between its rows and an effect.
 * Small constexpr builders make the rows, one array holds each kind's section, and lookups by kind
 * or field name return spans over this static data. ReadEffectField and WriteEffectField turn a
 * row's field name into a property of LayerEffect and convert its type to and from double. The
 * choice and blend mode tables are shared by the rows and these two functions, so the position of
 * a name in its table is also its value.
 */
#include "shell/layerstyle/LayerStyleSections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include "document/GradientDef.h"
#include "document/LayerEffect.h"

namespace zamo {

namespace {

using K = StyleRowKind;

// Each kind edits the same BlendMode field here; what differs is the colour the swatch edits. Min
// and Max stay 0 because the list of modes sets the range.
constexpr StyleRow Blend(std::string_view colorField) {
    return {K::BlendMode, "Ui.BlendMode", "BlendMode", 0, 0, 1, "", 0, false, colorField, ""};
}
constexpr StyleRow Opacity(std::string_view key = "Ui.Opacity_2", std::string_view field = "Opacity") {
    return {K::Slider, key, field, 0, 1, 0.01, "%", 0, true, "", ""};
}
constexpr StyleRow Pixels(std::string_view key, std::string_view field, double max = 200) {
    return {K::Slider, key, field, 0, max, 1, " px", 0, false, "", ""};
}
// The stored value is itself a percentage, unlike an opacity: a spread of 10 is stored as 10 and
// reads 10%. Fraction therefore stays off; turning it on would show the value a hundred times too
// large.
constexpr StyleRow Percent(std::string_view key, std::string_view field, double min = 0, double max = 100,
                           std::string_view visibleWhen = "") {
    return {K::Slider, key, field, min, max, 1, "%", 0, false, "", visibleWhen};
}
// Two decimals are shown because the step is 0.05; with fewer digits, neighbouring steps could
// look the same.
constexpr StyleRow Light(std::string_view key, std::string_view field, double min, double max) {
    return {K::Slider, key, field, min, max, 0.05, "", 2, false, "", ""};
}
constexpr StyleRow Angle() { return {K::Angle, "Ui.Angle", "Angle", 0, 360, 1, "", 0, false, "", ""}; }
// The range is not given here: WriteEffectField takes it from the number of names listed for the
// field, so the field must have an entry in Choices.
constexpr StyleRow Choice(std::string_view key, std::string_view field) {
    return {K::Choice, key, field, 0, 0, 1, "", 0, false, "", ""};
}
constexpr StyleRow Contour() { return {K::Contour, "Ui.Contour", "Contour", 0, 0, 1, "", 0, false, "", ""}; }
// The field names the pattern's name, which is text, so ReadEffectField answers 0 for it.
constexpr StyleRow Pattern(std::string_view nameField, std::string_view visibleWhen = "") {
    return {K::Pattern, "Ui.Pattern", nameField, 0, 0, 1, "", 0, false, "", visibleWhen};
}
constexpr StyleRow Check(std::string_view key, std::string_view field, std::string_view visibleWhen = "") {
    return {K::Check, key, field, 0, 1, 1, "", 0, false, "", visibleWhen};
}

// Every visible control edits a field the renderer reads; the controls of
// options the effects do not have are left out.
constexpr std::array DropShadow{Blend("Color"),
                                Opacity(),
                                Angle(),
                                Check("Ui.UseGlobalAngle", "UseGlobalLight"),
                                Pixels("Ui.Distance", "Distance"),
                                Percent("Ui.Spread", "Spread"),
                                Pixels("Ui.Size", "Size"),
                                Contour(),
                                Percent("Ui.Noise", "Noise"),
                                Check("Ui.KnockOutDropShadow", "KnockOut")};
// Choke stands where the drop shadow has Spread, and Invert where that one has no such row. The
// array's size is deduced from its rows, so a new row needs no count changed.
constexpr std::array InnerShadow{Blend("Color"),
                                 Opacity(),
                                 Angle(),
                                 Check("Ui.UseGlobalLight", "UseGlobalLight"),
                                 Pixels("Ui.Distance", "Distance"),
                                 Percent("Ui.Choke", "Choke"),
                                 Pixels("Ui.Size", "Size"),
                                 Contour(),
                                 Check("Ui.Invert", "Invert"),
                                 Percent("Ui.Noise", "Noise")};
// Uses GlowTechnique instead of Technique, so the box offers two of the three techniques although
// the same property is edited.
constexpr std::array OuterGlow{Blend("Color"),
                               Opacity(),
                               Percent("Ui.Noise", "Noise"),
                               Choice("Ui.Technique", "GlowTechnique"),
                               Percent("Ui.Spread", "Spread"),
                               Pixels("Ui.Size", "Size"),
                               Contour(),
                               Check("Ui.AntiAliased", "AntiAlias"),
                               Percent("Ui.Range", "Range")};
constexpr std::array InnerGlow{Blend("Color"),
                               Opacity(),
                               Percent("Ui.Noise", "Noise"),
                               Choice("Ui.Technique", "GlowTechnique"),
                               Choice("Ui.Source", "Source"),
                               Percent("Ui.Choke", "Choke"),
                               Pixels("Ui.Size", "Size"),
                               Contour(),
                               Check("Ui.AntiAliased", "AntiAlias"),
                               Percent("Ui.Range", "Range")};
constexpr std::array Satin{Blend("Color"),
                           Opacity(),
                           Angle(),
                           Pixels("Ui.Distance", "Distance"),
                           Pixels("Ui.Size", "Size"),
                           Contour(),
                           Check("Ui.Invert", "Invert"),
                           Check("Ui.AntiAliased", "AntiAlias")};
constexpr std::array ColorOverlay{Blend("Color"), Opacity()};
// The style row edits the type inside the effect's gradient instead of a property of the effect,
// and the row labelled as reverse edits the Invert property.
constexpr std::array GradientOverlay{Blend("Color"),
                                     Opacity(),
                                     Choice("Ui.Style", "GradientStyle"),
                                     Angle(),
                                     Percent("Ui.Scale", "Scale", 0, 1000),
                                     Check("Ui.AlignWithLayer", "AlignWithLayer"),
                                     Check("Ui.Dither", "Dither"),
                                     Check("Ui.Reverse", "Invert")};
constexpr std::array PatternOverlay{Blend(""), Opacity(), Pattern("PatternName"), Percent("Ui.Scale", "Scale", 0, 1000),
                                    Check("Ui.AlignWithLayer", "AlignWithLayer")};
constexpr std::array Stroke{Pixels("Ui.Size", "Size"), Choice("Ui.Position", "Position"), Blend("Color"), Opacity(),
                            Choice("Ui.FillType", "FillType")};
// The rows after the texture check that name UseTexture show only while it is on. Highlight and
// shadow each have their own blend mode, colour and opacity, so those rows are written out instead
// of using Blend, which is tied to the BlendMode field.
constexpr std::array Bevel{
    Choice("Ui.Style", "Style"),
    Choice("Ui.Technique", "Technique"),
    Choice("Ui.Direction", "Direction"),
    Percent("Ui.Depth", "Depth", 0, 1000),
    Pixels("Ui.Size", "Size"),
    StyleRow{K::Slider, "Ui.Soften", "Soften", 0, 100, 1, " px", 0, false, "", ""},
    Angle(),
    Check("Ui.UseGlobalLight", "UseGlobalLight"),
    StyleRow{K::Slider, "Ui.Altitude", "Altitude", 0, 90, 1, " deg", 0, false, "", ""},
    Check("Ui.Texture", "UseTexture"),
    Pattern("TexturePatternName", "UseTexture"),
    Percent("Ui.TextureDepth", "TextureDepth", 0, 1000, "UseTexture"),
    Percent("Ui.TextureScale", "TextureScale", 1, 1000, "UseTexture"),
    Check("Ui.Invert", "TextureInvert", "UseTexture"),
    Check("Ui.AlignWithLayer", "TextureAlign", "UseTexture"),
    StyleRow{K::BlendMode, "Ui.Highlight", "HighlightBlend", 0, 0, 1, "", 0, false, "HighlightColor", ""},
    Opacity("Ui.HighlightOpacity", "HighlightOpacity"),
    StyleRow{K::BlendMode, "Ui.Shadow", "ShadowBlend", 0, 0, 1, "", 0, false, "ShadowColor", ""},
    Opacity("Ui.ShadowOpacity_2", "ShadowOpacity")};
// Depth is a pixel length here, up to 200, while the bevel edits the same property as a percentage
// up to 1000.
constexpr std::array Extrude{Blend(""),
                             Pixels("Ui.Depth", "Depth"),
                             Angle(),
                             Light("Ui.LightX", "LightX", -1, 1),
                             Light("Ui.LightY", "LightY", -1, 1),
                             Light("Ui.LightZ", "LightZ", 0, 2)};
// Rows for a kind that Sections does not list.
constexpr std::array Standard{Opacity(), Angle(), Pixels("Ui.Size", "Size")};

struct KindSection {
    std::string_view Kind;
    std::span<const StyleRow> Rows;
};
// The count is explicit and has to follow the entries: a number too large would leave an entry
// with an empty kind and no rows, and an empty kind would then match it instead of getting the
// standard rows.
constexpr std::array<KindSection, 11> Sections{{
    {"DropShadow", DropShadow},
    {"InnerShadow", InnerShadow},
    {"OuterGlow", OuterGlow},
    {"InnerGlow", InnerGlow},
    {"Satin", Satin},
    {"ColorOverlay", ColorOverlay},
    {"GradientOverlay", GradientOverlay},
    {"PatternOverlay", PatternOverlay},
    {"Stroke", Stroke},
    {"BevelEmboss", Bevel},
    {"Extrude3D", Extrude},
}};

// The position in this table is what the rows exchange as a number, not the enumeration's own
// value: Screen is 2 because it is the third entry. Reordering changes those numbers, but not the
// modes held by effects.
constexpr std::array<NamedBlendMode, 12> BlendModes{{
    {"Normal", BlendMode::Normal},
    {"Multiply", BlendMode::Multiply},
    {"Screen", BlendMode::Screen},
    {"Overlay", BlendMode::Overlay},
    {"SoftLight", BlendMode::SoftLight},
    {"HardLight", BlendMode::HardLight},
    {"ColorDodge", BlendMode::ColorDodge},
    {"ColorBurn", BlendMode::ColorBurn},
    {"LinearDodge", BlendMode::LinearDodge},
    {"LinearBurn", BlendMode::LinearBurn},
    {"Difference", BlendMode::Difference},
    {"Exclusion", BlendMode::Exclusion},
}};

// Position equals the stored enumeration value, since the write casts the index straight to the
// enumeration. These names must therefore follow the order of the enumerators, as must the other
// enumeration lists below.
constexpr std::array<std::string_view, 5> BevelStyles{"InnerBevel", "OuterBevel", "Emboss", "PillowEmboss",
                                                      "StrokeEmboss"};
constexpr std::array<std::string_view, 3> Techniques{"Smooth", "ChiselHard", "ChiselSoft"};
// The shorter list also limits what can be written: with two names the value is clamped to 0..1,
// so a glow cannot be given the third technique through this field.
constexpr std::array<std::string_view, 2> GlowTechniques{"Smooth", "ChiselHard"};
constexpr std::array<std::string_view, 2> Directions{"Up", "Down"};
// Edge is 0 and Center is 1, the same numbers LayerStyleViewModel uses for its glow source.
constexpr std::array<std::string_view, 2> GlowSources{"Edge", "Center"};
constexpr std::array<std::string_view, 3> Positions{"Inside", "Center", "Outside"};
// The stroke draws in its colour only: offering gradient and pattern fills
// would store and export fills that nothing draws.
constexpr std::array<std::string_view, 1> FillTypes{"Color"};
// ReadEffectField checks the gradient type against the literal 5, so a style added here needs that
// limit raised too.
constexpr std::array<std::string_view, 5> GradientStyles{"Linear", "Radial", "Angle", "Reflected", "Diamond"};

struct NamedChoice {
    std::string_view Field;
    std::span<const std::string_view> Names;
};
// Keyed by the row's field, not by the effect's property. That is how Technique and GlowTechnique
// can offer different lists for one property.
constexpr std::array<NamedChoice, 8> Choices{{
    {"Style", BevelStyles},
    {"Technique", Techniques},
    {"GlowTechnique", GlowTechniques},
    {"Direction", Directions},
    {"Source", GlowSources},
    {"Position", Positions},
    {"FillType", FillTypes},
    {"GradientStyle", GradientStyles},
}};

// The effect property behind a row's field: the glow technique is the
// technique offered with fewer values.
std::string_view PropertyOf(std::string_view field) { return field == "GlowTechnique" ? "Technique" : field; }

// BlendMode is left out because it travels as an index into BlendModes, while the other
// enumerations travel as their own numbers.
template <typename T>
constexpr bool IsEnum = std::is_enum_v<T> && !std::is_same_v<T, BlendMode>;

}  // namespace

std::span<const StyleRow> LayerStyleSectionRows(std::string_view kind) {
    for (const KindSection& section : Sections)
        if (section.Kind == kind) return section.Rows;
    return Standard;
}

// An empty result also tells WriteEffectField that the field is no choice and that its value needs
// no rounding or clamping.
std::span<const std::string_view> LayerStyleChoiceNames(std::string_view field) {
    for (const NamedChoice& choice : Choices)
        if (choice.Field == field) return choice.Names;
    return {};
}

std::span<const NamedBlendMode> LayerEffectBlendModes() { return BlendModes; }

// The arrays are static, so the returned spans outlive the call. A field that is neither highlight
// nor shadow gets the general palette.
std::span<const std::string_view> LayerStylePalette(std::string_view colorField) {
    static constexpr std::array<std::string_view, 8> color{"#000000", "#FFFFFF", "#E84B4B", "#E0AD38",
                                                           "#4EA56B", "#4C91D8", "#8A61D4", "#E85AA8"};
    static constexpr std::array<std::string_view, 8> highlight{"#FFFFFF", "#F2D5A0", "#FFE08A", "#BFD9FF",
                                                               "#FFC7D9", "#D5FFD7", "#DADADA", "#909090"};
    static constexpr std::array<std::string_view, 8> shadow{"#000000", "#2D3542", "#482D63", "#6B2E2E",
                                                            "#344D2E", "#244D6D", "#555555", "#A0A0A0"};
    if (colorField == "HighlightColor") return highlight;
    if (colorField == "ShadowColor") return shadow;
    return color;
}

// The highlight and shadow keys do not depend on the kind, so they are settled first. Kinds
// missing from the table, such as the colour overlay, get the overlay text.
std::string_view LayerStyleColorKey(std::string_view kind, std::string_view colorField) {
    if (colorField == "HighlightColor") return "Ui.HighlightColor";
    if (colorField == "ShadowColor") return "Ui.ShadowColor";
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> keys{{
        {"DropShadow", "Ui.DropShadowColor"},
        {"InnerShadow", "Ui.InnerShadowColor"},
        {"OuterGlow", "Ui.GlowColor"},
        {"InnerGlow", "Ui.GlowColor"},
        {"Satin", "Ui.SatinColor"},
        {"Stroke", "Ui.StrokeColor"},
    }};
    for (const auto& [k, key] : keys)
        if (k == kind) return key;
    return "Ui.OverlayColor";
}

double ReadEffectField(const LayerEffect& effect, std::string_view field) {
    // The style belongs to the gradient, so the property walk below would not find it. No
    // gradient, or a type beyond the five named styles, reads as 0, which is Linear.
    if (field == "GradientStyle") {
        const auto& gradient = effect.Gradient();
        return gradient && gradient->GradientType < 5 ? gradient->GradientType : 0;
    }
    // Stays 0 when no property has the name, or when its type is none of those handled below, such
    // as a colour.
    double value = 0;
    const std::string_view property = PropertyOf(field);
    // The generic lambda is compiled once for each property type, and the constexpr branches keep
    // just the conversion that fits. Names that differ return at once, so the match is made while
    // running and the type is settled while compiling.
    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto) {
        if (name != property) return;
        using T = std::decay_t<decltype((effect.*getter)())>;
        const T& stored = (effect.*getter)();
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int32_t>) {
            value = stored;
        } else if constexpr (std::is_same_v<T, bool>) {
            value = stored ? 1 : 0;
        } else if constexpr (std::is_same_v<T, BlendMode>) {
            // A mode the editor does not offer reads as -1, which WriteEffectField ignores.
            // Writing such a reading back therefore leaves the mode as it was.
            const auto* found = std::find_if(BlendModes.begin(), BlendModes.end(),
                                             [&](const NamedBlendMode& m) { return m.Mode == stored; });
            value = found == BlendModes.end() ? -1 : static_cast<double>(found - BlendModes.begin());
        } else if constexpr (IsEnum<T>) {
            value = static_cast<double>(static_cast<std::underlying_type_t<T>>(stored));
        }
    });
    return value;
}

void WriteEffectField(LayerEffect& effect, std::string_view field, double value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value)) return;
    const std::span<const std::string_view> names = LayerStyleChoiceNames(field);
    // A choice is rounded and then held to its list: for Direction with two names, 1.6 rounds to 2
    // and is clamped to 1. Without names the value goes on as it came.
    const double choice = names.empty() ? value : std::clamp(std::nearbyint(value), 0.0, names.size() - 1.0);
    if (field == "GradientStyle") {
        // A style without a gradient starts from a flat one in the effect's
        // colour; a held gradient keeps its stops.
        auto gradient = effect.Gradient() ? std::make_shared<GradientDef>(*effect.Gradient())
                                          : std::make_shared<GradientDef>(GradientDef::BlackToWhite());
        // The stops take the effect's colour, so giving the effect a gradient does not bring in
        // black and white.
        if (!effect.Gradient())
            for (GradientColorStop& stop : gradient->ColorStops) stop.Color = effect.Color();
        // Picking the style already held stores nothing, so no needless change is announced. An
        // effect without a gradient still gets one, even for style 0.
        if (effect.Gradient() && effect.Gradient()->GradientType == static_cast<uint32_t>(choice)) return;
        gradient->GradientType = static_cast<uint32_t>(choice);
        // The edit is made on a copy and stored as a new pointer, so others holding the earlier
        // gradient do not see it change.
        effect.SetGradient(std::move(gradient));
        return;
    }
    const std::string_view property = PropertyOf(field);
    LayerEffect::VisitProperties([&](std::string_view name, auto getter, auto setter) {
        if (name != property) return;
        using T = std::decay_t<decltype((effect.*getter)())>;
        // A number is stored as given: the row's Min and Max are not applied here, so a caller
        // that needs them must limit the value first. An integer field without names drops its
        // fraction, 2.9 becoming 2.
        if constexpr (std::is_same_v<T, float>) {
            (effect.*setter)(static_cast<float>(value));
        } else if constexpr (std::is_same_v<T, int32_t>) {
            (effect.*setter)(static_cast<int32_t>(choice));
        } else if constexpr (std::is_same_v<T, bool>) {
            (effect.*setter)(value != 0);
        } else if constexpr (std::is_same_v<T, BlendMode>) {
            // Out of range means no change here, instead of the nearest entry as with choices: 12
            // is refused because the last index is 11.
            const double index = std::nearbyint(value);
            if (index >= 0 && index < static_cast<double>(BlendModes.size()))
                (effect.*setter)(BlendModes[static_cast<size_t>(index)].Mode);
        } else if constexpr (IsEnum<T>) {
            (effect.*setter)(static_cast<T>(static_cast<std::underlying_type_t<T>>(choice)));
        }
    });
}

}  // namespace zamo

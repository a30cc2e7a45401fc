#include "io/native/LayerStyleJson.h"

#include <array>
#include <string_view>

#include "io/native/NativeRecordJson.h"

namespace zamo::NativeJson {

ZAMO_JSON_RECORD(ContourCurve, true, visit("name", r.Name); visit("points", r.Points);)

ZAMO_JSON_RECORD(GradientNoise, true, visit("seed", r.Seed); visit("roughness", r.Roughness); visit("model", r.Model);
                 visit("minimum", r.Minimum); visit("maximum", r.Maximum); visit("restrict_colors", r.RestrictColors);
                 visit("add_transparency", r.AddTransparency);)

ZAMO_JSON_RECORD(GradientDef, true, visit("color_stops", r.ColorStops);
                 visit("color_stop_midpoints", r.ColorStopMidpoints); visit("transparency_stops", r.TransparencyStops);
                 visit("transparency_stop_midpoints", r.TransparencyStopMidpoints); visit("midpoint", r.Midpoint);
                 visit("angle", r.Angle); visit("scale", r.Scale); visit("gradient_type", r.GradientType);
                 visit("noise", r.Noise);)

// The style records: their key tables in declaration order, Enabled last.
// Absent keys give zero values, not the records' defaults.
#define ZAMO_STYLE_RECORD(Type, ...) ZAMO_JSON_RECORD(Type, false, __VA_ARGS__ visit("enabled", r.Enabled);)

ZAMO_STYLE_RECORD(DropShadowStyle, visit("opacity", r.Opacity); visit("angle", r.Angle); visit("distance", r.Distance);
                  visit("spread", r.Spread); visit("size", r.Size); visit("color", r.Color);
                  visit("blend_mode", r.BlendMode); visit("noise", r.Noise); visit("anti_alias", r.AntiAlias);
                  visit("knock_out", r.KnockOut); visit("contour", r.Contour);)

ZAMO_STYLE_RECORD(InnerShadowStyle, visit("opacity", r.Opacity); visit("angle", r.Angle); visit("distance", r.Distance);
                  visit("spread", r.Spread); visit("size", r.Size); visit("color", r.Color);
                  visit("blend_mode", r.BlendMode); visit("noise", r.Noise); visit("anti_alias", r.AntiAlias);
                  visit("contour", r.Contour);)

ZAMO_STYLE_RECORD(OuterGlowStyle, visit("opacity", r.Opacity); visit("spread", r.Spread); visit("size", r.Size);
                  visit("color", r.Color); visit("blend_mode", r.BlendMode); visit("technique", r.Technique);
                  visit("range", r.Range); visit("jitter", r.Jitter); visit("noise", r.Noise);
                  visit("anti_alias", r.AntiAlias); visit("reverse", r.Reverse); visit("contour", r.Contour);
                  visit("gradient", r.Gradient);)

ZAMO_STYLE_RECORD(InnerGlowStyle, visit("opacity", r.Opacity); visit("spread", r.Spread); visit("size", r.Size);
                  visit("color", r.Color); visit("blend_mode", r.BlendMode); visit("technique", r.Technique);
                  visit("source", r.Source); visit("range", r.Range); visit("jitter", r.Jitter);
                  visit("noise", r.Noise); visit("anti_alias", r.AntiAlias); visit("reverse", r.Reverse);
                  visit("contour", r.Contour); visit("gradient", r.Gradient);)

ZAMO_STYLE_RECORD(BevelEmbossStyle, visit("depth", r.Depth); visit("size", r.Size); visit("angle", r.Angle);
                  visit("altitude", r.Altitude); visit("highlight_opacity", r.HighlightOpacity);
                  visit("shadow_opacity", r.ShadowOpacity); visit("direction", r.Direction); visit("style", r.Style);
                  visit("technique", r.Technique); visit("soften", r.Soften);
                  visit("highlight_blend_mode", r.HighlightBlendMode); visit("highlight_color", r.HighlightColor);
                  visit("shadow_blend_mode", r.ShadowBlendMode); visit("shadow_color", r.ShadowColor);
                  visit("contour", r.Contour); visit("contour_curve", r.ContourCurve);
                  visit("shape_contour", r.ShapeContour); visit("anti_alias_gloss", r.AntiAliasGloss);
                  visit("contour_range", r.ContourRange); visit("use_shape", r.UseShape);
                  visit("use_texture", r.UseTexture); visit("texture_invert", r.TextureInvert);
                  visit("texture_align", r.TextureAlign); visit("texture_scale", r.TextureScale);
                  visit("texture_depth", r.TextureDepth); visit("texture_pattern_id", r.TexturePatternId);
                  visit("texture_pattern_name", r.TexturePatternName); visit("texture_phase", r.TexturePhase);)

ZAMO_STYLE_RECORD(SatinStyle, visit("opacity", r.Opacity); visit("angle", r.Angle); visit("distance", r.Distance);
                  visit("size", r.Size); visit("color", r.Color); visit("invert", r.Invert);
                  visit("blend_mode", r.BlendMode); visit("anti_alias", r.AntiAlias); visit("contour", r.Contour);)

ZAMO_STYLE_RECORD(ColorOverlayStyle, visit("opacity", r.Opacity); visit("color", r.Color);
                  visit("blend_mode", r.BlendMode);)

ZAMO_STYLE_RECORD(GradientOverlayStyle, visit("opacity", r.Opacity); visit("blend_mode", r.BlendMode);
                  visit("angle", r.Angle); visit("scale", r.Scale); visit("gradient_type", r.GradientType);
                  visit("offset_horizontal", r.OffsetHorizontal); visit("offset_vertical", r.OffsetVertical);
                  visit("reverse", r.Reverse); visit("align_with_layer", r.AlignWithLayer); visit("dither", r.Dither);
                  visit("gradient", r.Gradient);)

ZAMO_STYLE_RECORD(PatternOverlayStyle, visit("opacity", r.Opacity); visit("blend_mode", r.BlendMode);
                  visit("scale", r.Scale); visit("pattern_name", r.PatternName); visit("pattern_id", r.PatternId);
                  visit("angle", r.Angle); visit("align_with_layer", r.AlignWithLayer); visit("phase", r.Phase);)

ZAMO_STYLE_RECORD(StrokeStyle, visit("size", r.Size); visit("position", r.Position); visit("opacity", r.Opacity);
                  visit("color", r.Color); visit("blend_mode", r.BlendMode); visit("fill_type", r.FillType);
                  visit("gradient", r.Gradient); visit("pattern_name", r.PatternName); visit("scale", r.Scale);
                  visit("angle", r.Angle); visit("reverse", r.Reverse); visit("offset_horizontal", r.OffsetHorizontal);
                  visit("offset_vertical", r.OffsetVertical); visit("unaligned", r.Unaligned);)

#undef ZAMO_STYLE_RECORD

namespace {

// Variant names in the order of LayerStyle's alternatives.
constexpr std::array<std::string_view, std::variant_size_v<LayerStyle>> VariantNames = {
    "DropShadow", "InnerShadow",  "OuterGlow",       "InnerGlow",      "BevelEmboss",
    "Satin",      "ColorOverlay", "GradientOverlay", "PatternOverlay", "Stroke"};

template <size_t I = 0>
LayerStyle ReadVariant(size_t index, const JsonValue& v, const JsonPath& path) {
    if constexpr (I + 1 < std::variant_size_v<LayerStyle>) {
        if (index != I) return ReadVariant<I + 1>(index, v, path);
    }
    using Record = std::variant_alternative_t<I, LayerStyle>;
    return ReadRecord<Forms::Style, Record>(v, path);
}

}  // namespace

void WriteStyle(JsonWriter& w, const LayerStyle& style) {
    w.StartObject();
    w.Key(VariantNames[style.index()]);
    std::visit([&](const auto& record) { WriteRecord<Forms::Style>(w, record); }, style);
    w.EndObject();
}

std::optional<LayerStyle> ReadStyle(const JsonValue& v, const JsonPath& path) {
    if (!v.IsObject()) path.Fail(v, "Expected externally-tagged style object");
    for (const JsonMember& m : v.Members()) {
        for (size_t i = 0; i < VariantNames.size(); ++i) {
            if (m.Key != VariantNames[i]) continue;
            if (m.Value.IsNull()) return std::nullopt;
            return ReadVariant(i, m.Value, path.Member(m.Key));
        }
    }
    path.Fail(v, "Unknown LayerStyle variant");
}

void WriteContour(JsonWriter& w, const ContourCurve& contour) { WriteRecord<Forms::Style>(w, contour); }

ContourPtr ReadContour(const JsonValue& v, const JsonPath& path) {
    ContourPtr contour;
    ReadValue<Forms::Style>(v, path, contour);
    return contour;
}

void WriteGradient(JsonWriter& w, const GradientDef& gradient) { WriteRecord<Forms::Style>(w, gradient); }

GradientPtr ReadGradient(const JsonValue& v, const JsonPath& path) {
    GradientPtr gradient;
    ReadValue<Forms::Style>(v, path, gradient);
    return gradient;
}

}  // namespace zamo::NativeJson

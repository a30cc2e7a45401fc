/*
 * Converts one layer effect into the style record that matches its kind. The kind's text picks a
 * branch; each branch starts from a record carrying only the enabled flag, copies the effect's
 * values into it and returns it at once. Blend modes and other enumerated choices are stored as
 * label text rather than as enum values. A kind that matches no branch gives no style, so a new
 * kind of effect needs a branch of its own.
 */
#include "io/kra/KraImporter.h"
#include "document/BlendModes.h"
#include "document/StyleLabels.h"

namespace zamo::kra::KraImporter {
namespace {

std::string Label(BlendMode mode) { return BlendModes::Label(mode); }

// The record is default-constructed and only its enabled flag is set, so a field that a branch
// leaves out keeps the default of its style type. Disabled effects are converted too, with the
// flag carried over.
template <typename Record>
Record WithEnabled(const LayerEffect& e) {
    Record record;
    record.Enabled = e.Enabled();
    return record;
}

}  // namespace

// Contours and gradients are shared with the effect: neither side changes
// them in place.
std::optional<LayerStyle> EffectToLayerStyle(const LayerEffect& e) {
    // Kinds are compared as exact, case-sensitive text.
    const std::string& kind = e.Kind();
    if (kind == "DropShadow") {
        auto s = WithEnabled<DropShadowStyle>(e);
        s.Opacity = e.Opacity(), s.Angle = e.Angle(), s.Distance = e.Distance(), s.Spread = e.Spread();
        s.Size = e.Size(), s.Color = e.Color(), s.BlendMode = Label(e.BlendMode()), s.Noise = e.Noise();
        s.Contour = e.Contour(), s.AntiAlias = e.AntiAlias(), s.KnockOut = e.KnockOut();
        return s;
    }
    if (kind == "InnerShadow") {
        auto s = WithEnabled<InnerShadowStyle>(e);
        // The inner shadow's Spread is filled from the effect's choke, where the drop shadow above
        // takes the effect's spread.
        s.Opacity = e.Opacity(), s.Angle = e.Angle(), s.Distance = e.Distance(), s.Spread = e.Choke();
        s.Size = e.Size(), s.Color = e.Color(), s.BlendMode = Label(e.BlendMode()), s.Noise = e.Noise();
        s.Contour = e.Contour(), s.AntiAlias = e.AntiAlias();
        return s;
    }
    if (kind == "OuterGlow" || kind == "InnerGlow") {
        // Sets the fields both glow styles have in common. It is generic because the two are
        // separate types, and it takes the record by value and hands it back. A field that only
        // one of them has must be set after the call, as Spread and Source are below, or the
        // lambda will not compile for the other.
        auto glow = [&](auto s) {
            s.Opacity = e.Opacity(), s.Size = e.Size(), s.Color = e.Color(), s.BlendMode = Label(e.BlendMode());
            s.Technique = std::string(StyleLabels::GlowTechniqueLabel(e.Technique()));
            s.Range = e.Range(), s.Jitter = e.Jitter(), s.Noise = e.Noise(), s.Reverse = e.Invert();
            s.AntiAlias = e.AntiAlias();
            s.Contour = e.Contour(), s.Gradient = e.Gradient();
            return s;
        };
        if (kind == "OuterGlow") {
            auto s = glow(WithEnabled<OuterGlowStyle>(e));
            s.Spread = e.Spread();
            return s;
        }
        auto s = glow(WithEnabled<InnerGlowStyle>(e));
        // As with the inner shadow, the choke goes into Spread; Source is set for the inner glow
        // only.
        s.Spread = e.Choke();
        s.Source = std::string(StyleLabels::GlowSourceLabel(e.Source()));
        return s;
    }
    if (kind == "BevelEmboss") {
        auto s = WithEnabled<BevelEmbossStyle>(e);
        s.Depth = e.Depth(), s.Size = e.Size(), s.Angle = e.Angle(), s.Altitude = e.Altitude();
        s.HighlightOpacity = e.HighlightOpacity(), s.ShadowOpacity = e.ShadowOpacity(), s.Soften = e.Soften();
        s.HighlightColor = e.HighlightColor(), s.ShadowColor = e.ShadowColor();
        s.Direction = std::string(StyleLabels::Name(e.Direction()));
        s.Style = std::string(StyleLabels::Name(e.Style()));
        s.Technique = std::string(StyleLabels::Name(e.Technique()));
        s.HighlightBlendMode = Label(e.HighlightBlend()), s.ShadowBlendMode = Label(e.ShadowBlend());
        // In this style Contour is the name of the gloss contour, not a curve as in the shadows. A
        // null or unnamed contour is called "Linear", yet the curve itself is still passed on
        // below, so an unnamed custom curve keeps its shape under that name. The null test must
        // come before the name is read.
        const ContourPtr& gloss = e.GlossContour();
        s.Contour = gloss && !gloss->Name.empty() ? gloss->Name : "Linear";
        s.ContourCurve = gloss;
        // The effect's general contour goes to ShapeContour here, since Contour and ContourCurve
        // describe the gloss.
        s.ShapeContour = e.Contour();
        s.AntiAliasGloss = e.AntiAliasGloss(), s.UseShape = e.UseShape(), s.UseTexture = e.UseTexture();
        s.TextureInvert = e.TextureInvert(), s.TextureAlign = e.TextureAlign();
        s.TextureScale = e.TextureScale(), s.TextureDepth = e.TextureDepth();
        s.TexturePatternId = e.TexturePatternId(), s.TexturePatternName = e.TexturePatternName();
        // Horizontal comes first, then vertical; the pattern overlay's phase uses the same order.
        s.TexturePhase = {e.OffsetHorizontal(), e.OffsetVertical()};
        return s;
    }
    if (kind == "Satin") {
        auto s = WithEnabled<SatinStyle>(e);
        s.Opacity = e.Opacity(), s.Angle = e.Angle(), s.Distance = e.Distance(), s.Size = e.Size();
        // Satin keeps the effect's invert flag as Invert, while the glows, the gradient overlay
        // and the stroke store the same flag as Reverse.
        s.Color = e.Color(), s.Invert = e.Invert(), s.BlendMode = Label(e.BlendMode());
        s.Contour = e.Contour(), s.AntiAlias = e.AntiAlias();
        return s;
    }
    if (kind == "ColorOverlay") {
        auto s = WithEnabled<ColorOverlayStyle>(e);
        s.Opacity = e.Opacity(), s.Color = e.Color(), s.BlendMode = Label(e.BlendMode());
        return s;
    }
    if (kind == "GradientOverlay") {
        auto s = WithEnabled<GradientOverlayStyle>(e);
        s.Opacity = e.Opacity(), s.Angle = e.Angle(), s.Scale = e.Scale(), s.Gradient = e.Gradient();
        s.BlendMode = Label(e.BlendMode());
        // The type is read from the gradient itself, with 0 when the effect has none, so a null
        // gradient is never dereferenced.
        s.GradientType = e.Gradient() ? e.Gradient()->GradientType : 0;
        s.OffsetHorizontal = e.OffsetHorizontal(), s.OffsetVertical = e.OffsetVertical();
        s.Reverse = e.Invert(), s.Dither = e.Dither(), s.AlignWithLayer = e.AlignWithLayer();
        return s;
    }
    if (kind == "PatternOverlay") {
        auto s = WithEnabled<PatternOverlayStyle>(e);
        s.Opacity = e.Opacity(), s.Scale = e.Scale(), s.Angle = e.Angle();
        s.PatternId = e.PatternId(), s.PatternName = e.PatternName(), s.BlendMode = Label(e.BlendMode());
        s.Phase = {e.OffsetHorizontal(), e.OffsetVertical()};
        return s;
    }
    if (kind == "Stroke") {
        auto s = WithEnabled<StrokeStyle>(e);
        // Colour, gradient and pattern values are copied whatever the fill type is; FillType, set
        // last, names the one chosen.
        s.Size = e.Size(), s.Opacity = e.Opacity(), s.Color = e.Color(), s.Gradient = e.Gradient();
        s.PatternName = e.PatternName(), s.Scale = e.Scale(), s.Angle = e.Angle(), s.Reverse = e.Invert();
        s.OffsetHorizontal = e.OffsetHorizontal(), s.OffsetVertical = e.OffsetVertical();
        // The stroke stores the opposite of the effect's flag: aligned with the layer becomes
        // Unaligned = false. The gradient overlay copies the same flag without negating it.
        s.Unaligned = !e.AlignWithLayer();
        s.BlendMode = Label(e.BlendMode());
        s.Position = std::string(StyleLabels::Name(e.Position()));
        s.FillType = std::string(StyleLabels::Name(e.FillType()));
        return s;
    }
    return std::nullopt;
}

}  // namespace zamo::kra::KraImporter

/*
 * Keeps a fixed catalogue of layer styles and looks entries up by id. Three small builders fill in
 * the values that shadows, bevels and glows share, and BuildCatalog combines them into presets.
 * The catalogue is built at the first request and shared from then on, so the spans and pointers
 * handed out stay valid until the program shuts down. A caller finds a preset, creates an effect
 * of each entry's kind and lets ApplyTo write the entry's values over the new effect's own.
 */
#include "shell/layerstyle/LayerStylePresets.h"

#include <algorithm>

#include "document/LayerEffect.h"

namespace zamo {

// An empty optional leaves the target's value alone, while a stored zero is written: a preset
// spread of 0 replaces whatever the target held. The caller creates the target with the right kind
// beforehand.
void LayerStylePresetEffect::ApplyTo(LayerEffect& target) const {
    if (BlendMode) target.SetBlendMode(*BlendMode);
    if (Opacity) target.SetOpacity(*Opacity);
    if (Color) target.SetColor(*Color);
    if (Angle) target.SetAngle(*Angle);
    if (Distance) target.SetDistance(*Distance);
    if (Spread) target.SetSpread(*Spread);
    if (Choke) target.SetChoke(*Choke);
    if (Size) target.SetSize(*Size);
    if (Noise) target.SetNoise(*Noise);
    if (Depth) target.SetDepth(*Depth);
    if (Soften) target.SetSoften(*Soften);
    if (Altitude) target.SetAltitude(*Altitude);
    if (Range) target.SetRange(*Range);
    if (Style) target.SetStyle(*Style);
    if (Technique) target.SetTechnique(*Technique);
    if (Direction) target.SetDirection(*Direction);
    if (Position) target.SetPosition(*Position);
    if (FillType) target.SetFillType(*FillType);
    if (Invert) target.SetInvert(*Invert);
    if (HighlightBlend) target.SetHighlightBlend(*HighlightBlend);
    if (HighlightColor) target.SetHighlightColor(*HighlightColor);
    if (HighlightOpacity) target.SetHighlightOpacity(*HighlightOpacity);
    if (ShadowBlend) target.SetShadowBlend(*ShadowBlend);
    if (ShadowColor) target.SetShadowColor(*ShadowColor);
    if (ShadowOpacity) target.SetShadowOpacity(*ShadowOpacity);
}

namespace {

constexpr Rgba Black{0, 0, 0, 255};
constexpr Rgba White{255, 255, 255, 255};

// A distance of 0 with a colour makes a halo instead of a cast shadow: the neon preset passes
// distance 0, size 18 and its own colour, so nothing is offset to one side.
LayerStylePresetEffect Shadow(float opacity, float angle, float distance, float spread, float size,
                              Rgba color = Black) {
    LayerStylePresetEffect e;
    e.Kind = "DropShadow";
    e.BlendMode = BlendMode::Normal;
    e.Opacity = opacity;
    e.Color = color;
    e.Angle = angle;
    e.Distance = distance;
    e.Spread = spread;
    e.Size = size;
    return e;
}

// The colours sit in the highlight and shadow pairs. BlendMode, Opacity and Color stay unset, so
// the new effect's own values remain for them.
LayerStylePresetEffect Bevel(Technique technique, float depth, float size, float soften, float altitude,
                             float highlightOpacity, float shadowOpacity) {
    LayerStylePresetEffect e;
    e.Kind = "BevelEmboss";
    e.Style = BevelStyle::InnerBevel;
    e.Technique = technique;
    e.Direction = Direction::Up;
    e.Depth = depth;
    e.Size = size;
    e.Soften = soften;
    e.Angle = 120;
    e.Altitude = altitude;
    e.HighlightBlend = BlendMode::Screen;
    e.HighlightColor = White;
    e.HighlightOpacity = highlightOpacity;
    e.ShadowBlend = BlendMode::Multiply;
    e.ShadowColor = Black;
    e.ShadowOpacity = shadowOpacity;
    return e;
}

LayerStylePresetEffect Glow(std::string kind, float opacity, Rgba color, float spreadOrChoke, float size, float range) {
    LayerStylePresetEffect e;
    e.Kind = std::move(kind);
    e.BlendMode = BlendMode::Screen;
    e.Opacity = opacity;
    e.Color = color;
    e.Technique = Technique::Smooth;
    // Tests e.Kind because the parameter has been moved from. An outer glow takes the number as
    // its spread, another kind as its choke, and the field not chosen stays unset.
    if (e.Kind == "OuterGlow")
        e.Spread = spreadOrChoke;
    else
        e.Choke = spreadOrChoke;
    e.Size = size;
    e.Range = range;
    return e;
}

std::vector<LayerStylePreset> BuildCatalog() {
    LayerStylePresetEffect satin;
    satin.Kind = "Satin";
    satin.BlendMode = BlendMode::Multiply;
    satin.Opacity = 0.5f;
    satin.Color = Rgba{58, 62, 70, 255};
    satin.Angle = 120;
    satin.Distance = 14;
    satin.Size = 20;
    LayerStylePresetEffect rim;
    rim.Kind = "Stroke";
    rim.Size = 1;
    rim.Position = StrokePosition::Outside;
    rim.BlendMode = BlendMode::Normal;
    rim.Opacity = 0.6f;
    rim.Color = Rgba{255, 255, 255, 180};
    rim.FillType = StrokeFillType::Color;
    // Shared by the outer glow and the shadow of the neon preset, so the halo matches the glow.
    const Rgba neon{64, 224, 255, 255};
    // The order inside a preset becomes the order of the editor's draft, whose first effect gets
    // selected: metallic opens on its bevel, not on the satin or the shadow.
    return {
        {"soft-shadow",
         "Soft Shadow",
         "Wide, low-opacity drop shadow with no spread for a floating look.",
         {Shadow(0.45f, 120, 8, 0, 20)}},
        {"hard-shadow",
         "Hard Shadow",
         "Tight, dark drop shadow with spread for a cut-out look.",
         {Shadow(0.8f, 120, 12, 10, 4)}},
        {"long-shadow",
         "Long Shadow",
         "Far, soft drop shadow for a long directional cast.",
         {Shadow(0.55f, 135, 48, 0, 36)}},
        {"metallic",
         "Metallic",
         "Chiselled bevel with satin shading and a grounding shadow.",
         {Bevel(Technique::ChiselHard, 250, 14, 2, 35, 0.95f, 0.75f), satin, Shadow(0.35f, 120, 6, 0, 12)}},
        {"glass",
         "Glass",
         "Smooth inner bevel with a pale inner glow and a thin rim.",
         {Bevel(Technique::Smooth, 180, 12, 3, 45, 0.9f, 0.35f),
          Glow("InnerGlow", 0.55f, Rgba{235, 246, 255, 255}, 0, 16, 50), rim}},
        {"neon",
         "Neon",
         "Screen-blended outer glow with a colored halo and lit rim.",
         {Glow("OuterGlow", 0.95f, neon, 6, 30, 60), Shadow(0.85f, 90, 0, 0, 18, neon),
          Glow("InnerGlow", 0.7f, Rgba{200, 250, 255, 255}, 0, 10, 50)}},
    };
}

}  // namespace

std::span<const LayerStylePreset> LayerStylePresets() {
    // A local static is initialised once, at the first call, even when several threads call at the
    // same time.
    static const std::vector<LayerStylePreset> catalog = BuildCatalog();
    return catalog;
}

const LayerStylePreset* FindLayerStylePreset(std::string_view id) {
    if (id.empty()) return nullptr;
    const auto presets = LayerStylePresets();
    const auto found =
        std::find_if(presets.begin(), presets.end(), [&](const LayerStylePreset& p) { return p.Id == id; });
    // The pointer leads into the shared catalogue, so the caller does not own it and must not
    // delete it.
    return found == presets.end() ? nullptr : &*found;
}

}  // namespace zamo

/*
 * Turns a brush style into the starting settings of a card. ForStyle fills a new parameter object,
 * taking the hardness from BaseHardness, and returns it as const; whatever it does not set keeps
 * the struct's own default.
 */
#include "shell/brush/BrushCardDefaults.h"

namespace zamo::BrushCardDefaults {

float BaseHardness(BrushStyle style) {
    using S = BrushStyle;
    switch (style) {
        case S::Square:
        case S::HardRound: return 0.85f;
        case S::SoftRound:
        case S::Blender:
        case S::Smudge: return 0.35f;
        case S::Pencil:
        case S::Calligraphy:
        case S::Sketch:
        case S::Hatch: return 0.95f;
        case S::Pen:
        case S::Marker:
        case S::InkPen: return 0.9f;
        case S::Leaf:
        case S::Meadow:
        case S::Watercolor: return 0.3f;
        case S::Glow:
        case S::Airbrush:
        case S::Clouds: return 0.15f;
        default: return 0.7f;
    }
}

std::shared_ptr<const BrushCardParameters> ForStyle(BrushStyle style, float hardnessScale, float sizeScale) {
    auto p = std::make_shared<BrushCardParameters>();
    p->Size = 30.0f * sizeScale;
    // Fraction times scale times 100 gives percent: Square at scale 0.5 is 0.85 * 0.5 * 100 =
    // 42.5. Nothing is clamped, so a scale above 1 can pass 100.
    p->Hardness = BaseHardness(style) * hardnessScale * 100.0f;
    p->Opacity = 100.0f;
    p->Spacing = 25.0f;
    p->Flow = 100.0f;
    p->Density = 100.0f;
    const bool calligraphy = style == BrushStyle::Calligraphy;
    p->Angle = calligraphy ? 45.0f : 0.0f;
    p->Roundness = calligraphy ? 15.0f : 100.0f;
    // Jitter, Scatter and RotationRandom are fractions here, while VariantAmount is a percentage.
    if (style == BrushStyle::Leaf) {
        p->Jitter = 0.40f;
        p->Scatter = 0.45f;
        p->RotationRandom = 1.0f;
        p->ColorVariant = true;
        p->VariantAmount = 40.0f;
    } else if (style == BrushStyle::Clouds) {
        p->Jitter = 0.90f;
        p->Scatter = 0.50f;
        p->ColorVariant = true;
        p->VariantAmount = 35.0f;
    }
    return p;
}

}  // namespace zamo::BrushCardDefaults

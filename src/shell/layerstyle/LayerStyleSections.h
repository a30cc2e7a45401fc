#pragma once

// The rows of the layer style editor's section for each effect kind, as
// data: the view builds one widget per row and every value goes through the
// effect's property of the row's field, so a kind's section is one table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/BlendMode.h"

namespace zamo {

class LayerEffect;

enum class StyleRowKind {
    // A blend mode box; with a colour swatch when ColorField is set.
    BlendMode,
    // A number slider over [Min, Max]; a fraction shows as a percentage.
    Slider,
    // An angle dial in degrees [0, 360).
    Angle,
    // A box of the named values of an enumeration.
    Choice,
    // A check box.
    Check,
    // A picture of the effect's contour curve; it edits nothing.
    Contour,
    // The effect's pattern picture beside its name (Field names the name:
    // "PatternName" or "TexturePatternName"); it edits nothing.
    Pattern,
};

struct StyleRow {
    StyleRowKind Kind = StyleRowKind::Slider;
    std::string_view LabelKey;
    // The effect property the row edits ("Opacity", "BlendMode", ...).
    std::string_view Field;
    double Min = 0;
    double Max = 0;
    double Step = 1;
    std::string_view Unit;
    // Digits after the point the value shows.
    int Decimals = 0;
    // A 0..1 fraction shown and typed as a percentage (0.75 reads 75%).
    bool Fraction = false;
    // The colour swatch of a blend mode row: "Color", "HighlightColor" or
    // "ShadowColor"; empty for none.
    std::string_view ColorField;
    // The row shows only while this check field of the effect is on; empty
    // for always.
    std::string_view VisibleWhen;
};

// The rows of a kind's section, top to bottom; a kind with no section of its
// own (any text besides the eleven kinds) gets the standard rows.
std::span<const StyleRow> LayerStyleSectionRows(std::string_view kind);

// The names a choice row offers for its field, in value order.
std::span<const std::string_view> LayerStyleChoiceNames(std::string_view field);

// The eight colours of a swatch's palette for "Color", "HighlightColor" or
// "ShadowColor", as "#RRGGBB".
std::span<const std::string_view> LayerStylePalette(std::string_view colorField);
// The text key of a swatch's tooltip and its flyout's title.
std::string_view LayerStyleColorKey(std::string_view kind, std::string_view colorField);

// The blend modes a style effect offers, by name and value.
struct NamedBlendMode {
    std::string_view Name;
    BlendMode Mode;
};
std::span<const NamedBlendMode> LayerEffectBlendModes();

// A number, check or choice field of an effect as a double (a check reads 0
// or 1, a choice its value, a blend mode its index among
// LayerEffectBlendModes or -1); 0 for a field that is none of these.
double ReadEffectField(const LayerEffect& effect, std::string_view field);
// Stores the value through the effect's setter (so a change notifies);
// a choice takes the nearest valid value, a blend mode index out of range
// changes nothing.
void WriteEffectField(LayerEffect& effect, std::string_view field, double value);

}  // namespace zamo

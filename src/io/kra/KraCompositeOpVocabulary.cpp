/*
 * Translates between Krita's composite-op identifiers and blend modes through one table of rows.
 * Reading goes through a case-insensitive map built from that table on first use, then through a
 * short list of close substitutes; writing scans the table itself. A separate set of names serves
 * only to tell a known identifier without equivalent from an unknown one. The tables are
 * function-local statics that are constant once built, so calls share no changing state and need
 * no order.
 */
#include "io/kra/KraCompositeOpVocabulary.h"

#include <array>
#include <initializer_list>
#include <map>
#include <set>

#include "core/Unicode.h"

namespace zamo::kra::KraCompositeOpVocabulary {
namespace {

// Aliases does not own its strings' array: that array lives as long as the static table, so a Row
// built from a temporary list must not be kept beyond it.
struct Row {
    BlendMode Mode;
    const char* KritaId;
    std::initializer_list<const char*> Aliases;
};

// One row per blend mode, in blend-mode order.
const std::array<Row, 28>& Rows() {
    // The size is part of the type. A new row needs a larger count, and a count larger than the
    // rows given would leave rows with a null KritaId, from which TokenMap cannot build a string.
    static const std::array<Row, 28> rows = {{
        {BlendMode::Normal, "normal", {"src-over", "svg:src-over", "composite-over"}},
        {BlendMode::Dissolve, "dissolve", {}},
        {BlendMode::Darken, "darken", {"svg:darken"}},
        {BlendMode::Multiply, "multiply", {"svg:multiply"}},
        {BlendMode::ColorBurn, "burn", {"colorburn", "color-burn", "svg:color-burn", "color_burn"}},
        {BlendMode::LinearBurn, "linear_burn", {"linearburn", "linear-burn", "linear_burn"}},
        {BlendMode::DarkerColor, "darker color", {"darkercolor", "darker-color", "darker_color"}},
        {BlendMode::Lighten, "lighten", {"svg:lighten"}},
        {BlendMode::Screen, "screen", {"svg:screen"}},
        {BlendMode::ColorDodge, "dodge", {"colordodge", "color-dodge", "svg:color-dodge", "color_dodge"}},
        {BlendMode::LinearDodge, "linear_dodge", {"lineardodge", "linear-dodge", "linear_dodge"}},
        {BlendMode::LighterColor, "lighter color", {"lightercolor", "lighter-color", "lighter_color"}},
        {BlendMode::Overlay, "overlay", {"svg:overlay"}},
        {BlendMode::SoftLight, "soft_light", {"softlight", "soft-light", "svg:soft-light"}},
        {BlendMode::HardLight, "hard_light", {"hardlight", "hard-light", "svg:hard-light"}},
        {BlendMode::VividLight, "vivid_light", {"vividlight", "vivid-light"}},
        {BlendMode::LinearLight, "linear light", {"linearlight", "linear-light", "linear_light"}},
        {BlendMode::PinLight, "pin_light", {"pinlight", "pin-light"}},
        {BlendMode::HardMix, "hard_mix_photoshop", {"hardmix", "hard-mix", "hard_mix"}},
        {BlendMode::Difference, "diff", {"difference", "svg:difference"}},
        {BlendMode::Exclusion, "exclusion", {"svg:exclusion"}},
        {BlendMode::Subtract, "subtract", {}},
        {BlendMode::Divide, "divide", {}},
        {BlendMode::Hue, "hue", {"svg:hue"}},
        {BlendMode::Saturation, "saturation", {"svg:saturation"}},
        {BlendMode::Color, "color", {"svg:color"}},
        {BlendMode::Luminosity, "luminize", {"luminosity", "svg:luminosity"}},
        {BlendMode::PassThrough, "pass through", {"passthrough", "pass_through"}},
    }};
    return rows;
}

// Spellings that differ only in case are one key, so the containers hold a single entry for them.
// The comparator is not transparent, which is why lookups build a std::string from the view first.
struct IgnoreCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareIgnoreCase(a, b) < 0; }
};

const std::map<std::string, BlendMode, IgnoreCaseLess>& TokenMap() {
    static const auto map = [] {
        std::map<std::string, BlendMode, IgnoreCaseLess> tokens;
        // The first row to name a token keeps it.
        for (const Row& row : Rows()) {
            // The row's own identifier goes in before its aliases. emplace leaves an existing
            // entry alone, so an alias that repeats it, as "linear_burn" does, changes nothing.
            tokens.emplace(row.KritaId, row.Mode);
            for (const char* alias : row.Aliases) tokens.emplace(alias, row.Mode);
        }
        return tokens;
    }();
    return map;
}

// Consulted after TokenMap has missed, so a name that is also in the rows would never reach its
// substitute here. A match supplies a mode, but TryResolve still reports it as inexact.
const std::map<std::string, BlendMode, IgnoreCaseLess>& Substitutions() {
    static const std::map<std::string, BlendMode, IgnoreCaseLess> map = {
        {"inverse_subtract", BlendMode::LinearBurn},
        {"add", BlendMode::LinearDodge},
    };
    return map;
}

// Spelling decides here: "hard mix" with a space is listed as having no equivalent, while
// "hard_mix" and "hard-mix" are aliases of HardMix. Entries do not affect TryResolve, which gives
// Normal and false for them as for an unknown name.
const std::set<std::string, IgnoreCaseLess>& KnownWithoutEquivalent() {
    static const std::set<std::string, IgnoreCaseLess> names = {
        "erase",
        "in",
        "out",
        "alphadarken",
        "destination-in",
        "destination-atop",
        "xor",
        "or",
        "and",
        "nand",
        "nor",
        "xnor",
        "implication",
        "not_implication",
        "converse",
        "not_converse",
        "plus",
        "minus",
        "arc_tangent",
        "geometric_mean",
        "additive_subtractive",
        "negation",
        "modulo",
        "modulo_continuous",
        "divisive_modulo",
        "divisive_modulo_continuous",
        "modulo_shift",
        "modulo_shift_continuous",
        "equivalence",
        "allanon",
        "parallel",
        "grain_merge",
        "grain_extract",
        "hard mix",
        "hard_mix_hdr",
        "hard_mix_softer_photoshop",
        "behind",
        "greater",
        "hard overlay",
        "hard_overlay_hdr",
        "interpolation",
        "interpolation 2x",
        "penumbra a",
        "penumbra b",
        "penumbra c",
        "penumbra d",
        "marker",
        "gamma_dark",
        "shade_ifs_illusions",
        "fog_darken_ifs_illusions",
        "easy burn",
        "dodge_hdr",
        "soft_light_ifs_illusions",
        "soft_light_pegtop_delphi",
        "soft_light_svg",
        "gamma_light",
        "gamma_illumination",
        "vivid_light_hdr",
        "flat_light",
        "pnorm_a",
        "pnorm_b",
        "super_light",
        "tint_ifs_illusions",
        "fog_lighten_ifs_illusions",
        "easy dodge",
        "luminosity_sai",
        "tint",
        "inc_saturation",
        "dec_saturation",
        "inc_luminosity",
        "dec_luminosity",
        "hue_hsv",
        "color_hsv",
        "saturation_hsv",
        "inc_saturation_hsv",
        "dec_saturation_hsv",
        "value",
        "inc_value",
        "dec_value",
        "hue_hsl",
        "color_hsl",
        "saturation_hsl",
        "inc_saturation_hsl",
        "dec_saturation_hsl",
        "lightness",
        "inc_lightness",
        "dec_lightness",
        "hue_hsi",
        "color_hsi",
        "saturation_hsi",
        "inc_saturation_hsi",
        "dec_saturation_hsi",
        "intensity",
        "inc_intensity",
        "dec_intensity",
        "copy",
        "copy_red",
        "copy_green",
        "copy_blue",
        "tangent_normalmap",
        "colorize",
        "bumpmap",
        "combine_normal",
        "clear",
        "displace",
        "nocomposition",
        "undefined",
        "reflect",
        "glow",
        "freeze",
        "heat",
        "glow_heat",
        "heat_glow",
        "reflect_freeze",
        "freeze_reflect",
        "heat_glow_freeze_reflect_hybrid",
        "lambert_lighting",
        "lambert_lighting_gamma2.2",
    };
    return names;
}

}  // namespace

// For example, " Multiply " gives Multiply and true, "add" gives LinearDodge and false, and "xor"
// gives Normal and false.
bool TryResolve(std::string_view identifier, BlendMode& mode) {
    // Set before any return, so the caller has a usable mode even when the result is false.
    mode = BlendMode::Normal;
    if (IsNullOrWhiteSpace(identifier)) return true;
    const std::string key(Trim(identifier));
    if (const auto found = TokenMap().find(key); found != TokenMap().end()) {
        mode = found->second;
        return true;
    }
    // The result stays false on a match, so the caller can tell an approximation from an exact
    // mode.
    if (const auto found = Substitutions().find(key); found != Substitutions().end()) mode = found->second;
    return false;
}

// False covers blank, unknown and exactly resolved names alike: "multiply" gives false because it
// is in neither list. The answer therefore means something only together with a false result from
// TryResolve.
bool IsKnownRegistryOpOutsideVocabulary(std::string_view identifier) {
    if (IsNullOrWhiteSpace(identifier)) return false;
    const std::string key(Trim(identifier));
    return Substitutions().contains(key) || KnownWithoutEquivalent().contains(key);
}

// Returns the row's own identifier, never an alias. No earlier row claims any of these
// identifiers, so TryResolve maps each one back to the same mode.
std::string KritaIdForOrNormal(BlendMode mode) {
    for (const Row& row : Rows())
        if (row.Mode == mode) return row.KritaId;
    return "normal";
}

}  // namespace zamo::kra::KraCompositeOpVocabulary

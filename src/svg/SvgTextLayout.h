#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/TextEnums.h"
#include "svg/SvgGeometryTypes.h"
#include "svg/SvgSceneRenderPlan.h"

#include "text/TextRenderer.h"

// SVG text laid out as glyph outlines in the text's user space: runs follow
// one another on the pen, an absolutely placed run starts a chunk that its
// anchor shifts as a whole, turned runs turn about their origins and runs on
// a path put each character's middle on the path. The rasteriser fills
// these outlines like shapes and the text outliner turns them into paths.
namespace zamo::svg::SvgTextLayout {

// The renderer every SVG text shares: made on first use and kept; its fonts
// are the installed ones.
text::TextRenderer& SharedRenderer();

// The first family of a CSS font-family list (quotes and blanks removed)
// that the renderer has. When it has none of them the first is reported
// once and the renderer's own fallback is used (the empty name).
std::string ResolveFamily(const text::TextRenderer& renderer, std::string_view familyList);
// The family asked for first (empty for an empty list) when the renderer
// has none of the list; nothing when one of them is there.
std::optional<std::string> MissingFamily(const text::TextRenderer& renderer, std::string_view familyList);

// Bold for bold, bolder or a weight of at least 600; italic for italic or
// oblique in any letter case.
TextFontStyle ResolveFontStyle(std::string_view weight, std::string_view style);

// Each family that was asked for and missing, once whatever its letter case,
// as the warning written for it (control characters replaced, the name cut
// to 100 characters).
std::vector<std::string> FontWarnings();
// Families reported at most; later ones go unreported.
inline constexpr size_t MaxFontWarnings = 1000;

// One decoration line under, over or through a run.
struct PlacedDecoration {
    // Into the run's Decorations.
    size_t Index = 0;
    uint8_t Line = 0;
    std::vector<SvgPoint> Quad;
};

// A glyph its font draws in colour, with the matrix from the coordinates
// of its cluster to the text's user space.
struct PlacedColorGlyph {
    text::TextClusterOutline::ColorGlyph Glyph;
    SvgMatrix Transform = SvgMatrix::Identity();
};

struct PlacedRun {
    size_t RunIndex = 0;
    // Closed figures, each with at least 3 points.
    std::vector<std::vector<SvgPoint>> Contours;
    std::vector<PlacedDecoration> Decorations;
    std::vector<PlacedColorGlyph> Colors;
};

// The runs' glyphs from the pen at (x, y); runs that draw nothing are left
// out. Renderer errors about missing fonts, bad arguments or text too long
// to lay out end only the runs they happen in; their messages go to errors
// when given.
// With colorGlyphs, glyphs the font draws in colour are given apart in
// Colors, for a painter; without, their plain outlines join the rest.
std::vector<PlacedRun> Lay(const text::TextRenderer& renderer, float x, float y,
                           std::span<const SvgSceneTextRunCommand> runs, std::vector<std::string>* errors = nullptr,
                           bool colorGlyphs = false);

}  // namespace zamo::svg::SvgTextLayout

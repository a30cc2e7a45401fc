#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg/SvgSceneRenderPlan.h"

// Turns a scene placed on a layer rectangle into a render plan: the walk
// over the tree (visibility, transforms, opacity, isolation, uses, text)
// and the per-shape work (flattening, paints, strokes, markers, clip and
// mask stencils, filter regions). Stateless; safe from any thread.
namespace zamo::svg::SvgSceneRenderer {

struct Polyline {
    std::vector<SvgPoint> Points;
    bool Closed = false;
    // Indices of the points that are vertices of the shape (segment ends),
    // where markers go; curves add flattened points between them.
    std::vector<int32_t> Vertices;
};

// Every use instance, marker and nested reference together may emit at most
// this many draw items per plan; deeper expansion is cut with a note.
inline constexpr size_t ItemBudget = 200'000;
// Clip paths clipped by clip paths are followed this many levels deep.
inline constexpr size_t MaxClipNesting = 32;
// Patterns painting the content of patterns nest at most this deep, a plan
// lays out at most this many tiles, and a tile is drawn at layer resolution
// up to this many pixels a side (sampled more coarsely beyond), so that its
// size is bounded before it is allocated.
inline constexpr size_t MaxPatternNesting = 8;
inline constexpr size_t MaxPatternTiles = 20'000;
inline constexpr float MaxPatternTileSide = 2048;

// What a plan build may look up beyond the scene: the folder that images
// relative references are resolved in (none: only embedded images draw),
// and the files of the SVG images being drawn, outermost first, so that an
// image that leads back to one of them is cut.
struct SvgRenderContext {
    std::optional<std::filesystem::path> DocumentFolder;
    std::vector<std::string> ImageChain;
};
// SVG documents drawn as images inside one another nest at most this deep.
inline constexpr size_t MaxImageNesting = 8;

// Maps the view box onto the rectangle (x1, y1)-(x2, y2) in layer pixels,
// rotated by angle (radians) about its centre. Null documents fail.
SvgMatrix BuildPlacementTransform(const SvgSceneDocument* document, float x1, float y1, float x2, float y2,
                                  float angle);
SvgRenderPlanPtr BuildPlan(const SvgSceneDocument* document, const SvgMatrix& placement);
SvgRenderPlanPtr BuildPlan(const SvgSceneDocument* document, const SvgMatrix& placement,
                           const SvgRenderContext& context);
bool IsTextPathRenderable(const SvgSceneDocument* document, const SvgSceneNode* node, const SvgTextRun& run);
// A run's text, position and typography as drawn (the run's own values,
// else the text node's), with the lines of its decorations; paints and the
// path placement are left empty.
SvgSceneTextRunCommand TextRunLayout(const SvgTextSceneNode& node, const SvgTextRun& run);

// A primitive's subregion in user units (percentages of the view box), the
// sides it leaves out the filter region's. Its width or height may come out
// zero or negative.
SvgBounds FilterSubRegion(const SvgSceneFilterCommand& filter, const SvgFilterRegion& sub);

// The node's outlines under the matrix.
std::vector<Polyline> Tessellate(const SvgSceneNode& node, const SvgMatrix& matrix);
std::vector<SvgPoint> RectPoints(const SvgRectSceneNode& node);
// Line ends, with curves sampled at 16 parameter steps; a curved closing
// segment of a closed subpath included.
std::vector<SvgPoint> FlattenSubPath(const SvgSubPath& subPath, std::vector<int32_t>* vertices = nullptr);
// The geometric mean of the lengths of the matrix's column vectors; 1 when
// that is not a positive finite number.
float StrokeScale(const SvgMatrix& matrix);
SharedList<float> ScaleDashArray(const SharedList<float>& dashes, float scale);
// "#id" or url(#id), url('#id'), url("#id").
bool TryReferenceId(std::string_view text, std::string& id);
bool TryInvert(const SvgMatrix& matrix, SvgMatrix& inverse);

}  // namespace zamo::svg::SvgSceneRenderer

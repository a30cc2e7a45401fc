#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "svg/SvgGradientPaint.h"
#include "svg/SvgMarkerPaint.h"
#include "svg/SvgScene.h"

// Pattern paint servers resolved from a scene's raw resources, with their
// content parsed into scene nodes; markers are resolved here too.
namespace zamo::svg {

struct SvgPatternPaint {
    std::string Id;
    SvgNodeList Content = EmptyList<SvgNodePtr>();
    float Width = 0, Height = 0;
    SvgGradientUnits Units = SvgGradientUnits::ObjectBoundingBox;
    float X = 0, Y = 0;
    SvgMatrix Transform = SvgMatrix::Identity();
    // Content coordinates into the tile, from the view box.
    SvgMatrix ViewBoxTransform = SvgMatrix::Identity();
    // The view box as read, fitted again into the tile the pattern gets
    // once a bounding box is known.
    std::optional<SvgViewBox> ViewBox;
    // How the view box fits the tile; empty is the default (xMidYMid meet).
    std::string PreserveAspectRatio;
    // patternContentUnits="objectBoundingBox": content in fractions of the
    // painted shape's bounding box (without a view box).
    bool ContentInBoundingBox = false;

    bool IsUsable() const { return Width > 0 && Height > 0 && !Content->empty(); }
    friend bool operator==(const SvgPatternPaint& a, const SvgPatternPaint& b);
};

std::string ToString(const SvgPatternPaint& paint);

using SvgPatternMap = std::map<std::string, SvgPatternPaint>;

namespace SvgPatternResolver {
// Null scenes fail ("document").
SvgPatternMap ResolveAll(const SvgSceneDocument* document);
SvgMarkerMap ResolveAllMarkers(const SvgSceneDocument* document);
// Fits a "min-x min-y width height" view box into a w x h viewport, centred
// and keeping its aspect ratio; the identity for a malformed box.
SvgMatrix ResolveViewBox(const SvgPaintResource& resource, float w, float h);
std::optional<SvgViewBox> ReadViewBox(const SvgPaintResource& resource);
// Four numbers with a positive width and height, or nothing.
std::optional<SvgViewBox> ParseViewBox(std::string_view text);
SvgMatrix FitViewBox(const SvgViewBox& box, float w, float h);
// The same as a preserveAspectRatio value says ("xMidYMid meet" when it is
// blank or does not read).
SvgMatrix FitViewBox(const SvgViewBox& box, float w, float h, std::string_view preserveAspectRatio);
}  // namespace SvgPatternResolver

}  // namespace zamo::svg

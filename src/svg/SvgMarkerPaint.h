#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "svg/SvgScene.h"

// A resolved marker: the content drawn at path vertices and how it is
// sized, anchored and turned.
namespace zamo::svg {

enum class SvgMarkerOrient : int32_t { Auto = 0, AutoStartReverse = 1, Angle = 2 };
// The three marker references of a node.
enum class SvgMarkerSlot : int32_t { Start = 0, Mid = 1, End = 2 };

struct SvgMarkerPaint {
    std::string Id;
    SvgNodeList Content = EmptyList<SvgNodePtr>();
    float MarkerWidth = 3, MarkerHeight = 3;
    bool ScalesWithStroke = true;
    float RefX = 0, RefY = 0;
    SvgMarkerOrient Orient = SvgMarkerOrient::Auto;
    float AngleDegrees = 0;
    // Content coordinates into the marker viewport, from the view box;
    // the identity without one.
    SvgMatrix ViewBoxTransform = SvgMatrix::Identity();
    // Whether what overflows the marker's viewport is cut (unless its
    // overflow is visible or auto).
    bool Clips = true;

    bool IsUsable() const { return !Content->empty() && MarkerWidth > 0 && MarkerHeight > 0; }
    friend bool operator==(const SvgMarkerPaint& a, const SvgMarkerPaint& b);
};

std::string ToString(const SvgMarkerPaint& paint);

using SvgMarkerMap = std::map<std::string, SvgMarkerPaint>;

}  // namespace zamo::svg

#pragma once

#include <cstdint>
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

    bool IsUsable() const { return !Content->empty() && MarkerWidth > 0 && MarkerHeight > 0; }

    friend bool operator==(const SvgMarkerPaint& a, const SvgMarkerPaint& b) {
        return a.Id == b.Id && a.Content == b.Content && SameFloat(a.MarkerWidth, b.MarkerWidth) &&
               SameFloat(a.MarkerHeight, b.MarkerHeight) && a.ScalesWithStroke == b.ScalesWithStroke &&
               SameFloat(a.RefX, b.RefX) && SameFloat(a.RefY, b.RefY) && a.Orient == b.Orient &&
               SameFloat(a.AngleDegrees, b.AngleDegrees);
    }
};

}  // namespace zamo::svg

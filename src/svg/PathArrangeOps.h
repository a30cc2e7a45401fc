#pragma once

#include <optional>
#include <string>

#include "svg/PathTransformOps.h"

// Aligning and distributing the subpaths of a flat path document, and the
// nodes of one subpath. Each returns the very input when nothing changes or
// it refuses.
namespace zamo::svg {

enum class SvgAlignTarget : int32_t {
    Left = 0,
    HorizontalCenter = 1,
    Right = 2,
    Top = 3,
    VerticalCenter = 4,
    Bottom = 5
};
enum class SvgArrangeReference : int32_t { Combined = 0, Page = 1, First = 2, Last = 3 };
enum class SvgDistributeAxis : int32_t { Horizontal = 0, Vertical = 1 };

namespace PathArrangeOps {
SvgPathDocumentPtr Align(const SvgPathDocumentPtr& document, SvgAlignTarget target, SvgArrangeReference reference);
SvgPathDocumentPtr Distribute(const SvgPathDocumentPtr& document, SvgDistributeAxis axis,
                              SvgArrangeReference reference);
SvgPathDocumentPtr AlignNode(const SvgPathDocumentPtr& document, int subPathIndex, int nodeIndex, SvgAlignTarget target,
                             SvgArrangeReference reference);
// Spaces the anchors of one open subpath evenly along the axis.
SvgPathDocumentPtr DistributeNodes(const SvgPathDocumentPtr& document, int subPathIndex, SvgDistributeAxis axis,
                                   std::optional<std::string>& reason);
}  // namespace PathArrangeOps

}  // namespace zamo::svg

#pragma once

#include <optional>
#include <string>

#include "core/ArrangeOps.h"
#include "svg/PathTransformOps.h"

// Aligning and distributing the subpaths of a flat path document, and the
// nodes of one subpath. Each returns the very input when nothing changes or
// it refuses.
namespace zamo::svg {

// The edges and axes are those every arrangement of the editor shares.
using SvgAlignTarget = ::zamo::AlignTarget;
enum class SvgArrangeReference : int32_t { Combined = 0, Page = 1, First = 2, Last = 3 };
using SvgDistributeAxis = ::zamo::DistributeAxis;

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

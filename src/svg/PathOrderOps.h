#pragma once

#include "svg/PathTransformOps.h"

// The paint order of the subpaths of a flat path document (index 0 is
// painted first). The same document when nothing moves.
namespace zamo::svg {

enum class SvgZOrderMove : int32_t { Forward = 0, Backward = 1, ToFront = 2, ToBack = 3 };

namespace PathOrderOps {
SvgPathDocumentPtr Move(const SvgPathDocumentPtr& document, int subPathIndex, SvgZOrderMove move);
SvgPathDocumentPtr ReverseOrder(const SvgPathDocumentPtr& document);
}  // namespace PathOrderOps

}  // namespace zamo::svg

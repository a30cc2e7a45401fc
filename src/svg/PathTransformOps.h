#pragma once

#include <functional>
#include <memory>

#include "svg/SvgPath.h"

// Moving and scaling one subpath, and replacing one subpath of a document
// through a function (the edit mode's flips).
namespace zamo::svg {

enum class SvgFlipAxis : int32_t { Horizontal = 0, Vertical = 1 };

using SvgPathDocumentPtr = std::shared_ptr<const SvgPathDocument>;

namespace PathTransformOps {
// The same subpath for a zero or non-finite offset.
SvgSubPath Translate(const SvgSubPath& subPath, float dx, float dy);
// About (originX, originY); a flip is a scale by -1 on one axis.
SvgSubPath Scale(const SvgSubPath& subPath, float sx, float sy, float originX, float originY);
// A new document with the indexed subpath replaced by transform's result;
// the same document for an index outside the list. Throws
// ArgumentNullError("transform") for an empty function.
SvgPathDocumentPtr ApplyToSubPath(const SvgPathDocumentPtr& document, int subPathIndex,
                                  const std::function<SvgSubPath(const SvgSubPath&)>& transform);
// Every subpath through `map`; the same document when each came back
// unchanged (the same node list).
SvgPathDocumentPtr MapSubPaths(const SvgPathDocumentPtr& document,
                               const std::function<SvgSubPath(const SvgSubPath&)>& map);
// A copy of the document holding `subPaths` (view box, size and rule kept).
SvgPathDocumentPtr WithSubPaths(const SvgPathDocument& document, std::vector<SvgSubPath> subPaths);
}  // namespace PathTransformOps

}  // namespace zamo::svg

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "svg/SvgPath.h"

// Boolean operations on the filled areas of two flat path documents, and
// the node-distance simplifier. Every subpath is flattened to a polyline
// whose points remember the curve they came from; the polylines are cut at
// their mutual intersections, the pieces on the result's boundary are kept
// and chained into closed contours, and runs from one curve become one exact
// sub-curve again. Each operand is filled by its own fill rule, so a hole
// drawn as a further subpath stays a hole.
namespace zamo::svg {

enum class SvgBooleanOp : int32_t { Union = 0, Intersect = 1, Subtract = 2, Exclude = 3 };

namespace PathBooleanOps {

// The combined document, or null with the reason. The result takes the
// first document's view box, size and fill rule, and the style of its
// first styled subpath. Throws ArgumentNullError("first"/"second").
std::shared_ptr<const SvgPathDocument> Apply(const std::shared_ptr<const SvgPathDocument>& first,
                                             const std::shared_ptr<const SvgPathDocument>& second, SvgBooleanOp op,
                                             std::optional<std::string>& reason);

std::shared_ptr<const SvgPathDocument> Simplify(const std::shared_ptr<const SvgPathDocument>& document,
                                                float tolerance);
SvgSubPath Simplify(const SvgSubPath& subPath, float tolerance);

}  // namespace PathBooleanOps
}  // namespace zamo::svg

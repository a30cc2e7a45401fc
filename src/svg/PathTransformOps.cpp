/*
 * Edits work on copies: a changed subpath list goes into a new document through WithSubPaths, so
 * whoever holds the old shared document sees no change. Calls that change nothing hand back the
 * same pointer.
 */
#include "svg/PathTransformOps.h"

#include <cmath>

#include "core/Errors.h"

namespace zamo::svg {

namespace PathTransformOps {

SvgPathDocumentPtr WithSubPaths(const SvgPathDocument& document, std::vector<SvgSubPath> subPaths) {
    auto result = std::make_shared<SvgPathDocument>(document);
    result->SubPaths = MakeList(std::move(subPaths));
    return result;
}

SvgSubPath Translate(const SvgSubPath& subPath, float dx, float dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return subPath;
    return SvgGeometry::Transform(subPath, {1, 0, 0, 1, dx, dy});
}

SvgSubPath Scale(const SvgSubPath& subPath, float sx, float sy, float originX, float originY) {
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(originX) || !std::isfinite(originY) ||
        (sx == 1 && sy == 1))
        return subPath;
    // Moves the origin to zero, scales, then moves it back, so x becomes originX + sx * (x -
    // originX): with sx = -1 and originX = 10, 4 lands on 16.
    const SvgMatrix m = SvgMatrix{1, 0, 0, 1, originX, originY} * SvgMatrix{sx, 0, 0, sy, 0, 0} *
                        SvgMatrix{1, 0, 0, 1, -originX, -originY};
    return SvgGeometry::Transform(subPath, m);
}

SvgPathDocumentPtr ApplyToSubPath(const SvgPathDocumentPtr& document, int subPathIndex,
                                  const std::function<SvgSubPath(const SvgSubPath&)>& transform) {
    // Both argument checks precede the index test, so an empty function throws even when the index
    // is out of range.
    if (!transform) throw ArgumentNullError("transform");
    if (!document) throw ArgumentNullError("document");
    if (subPathIndex < 0 || static_cast<size_t>(subPathIndex) >= document->SubPaths->size()) return document;
    std::vector<SvgSubPath> list = *document->SubPaths;
    list[subPathIndex] = transform(list[subPathIndex]);
    return WithSubPaths(*document, std::move(list));
}

SvgPathDocumentPtr MapSubPaths(const SvgPathDocumentPtr& document,
                               const std::function<SvgSubPath(const SvgSubPath&)>& map) {
    std::vector<SvgSubPath> list;
    list.reserve(document->SubPaths->size());
    bool changed = false;
    for (const auto& s : *document->SubPaths) {
        list.push_back(map(s));
        // Only Nodes decides: a map that alters other fields but keeps Nodes gets the original
        // document back.
        changed = changed || list.back().Nodes != s.Nodes;
    }
    return changed ? WithSubPaths(*document, std::move(list)) : document;
}

}  // namespace PathTransformOps

}  // namespace zamo::svg

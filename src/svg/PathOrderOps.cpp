/*
 * Rebuilds a document's subpath list in a new order, or returns the document itself when there is
 * nothing to reorder; a null document throws.
 */
#include "svg/PathOrderOps.h"

#include <algorithm>

#include "core/Errors.h"

namespace zamo::svg::PathOrderOps {

SvgPathDocumentPtr Move(const SvgPathDocumentPtr& document, int subPathIndex, SvgZOrderMove move) {
    if (!document) throw ArgumentNullError("document");
    const int count = static_cast<int>(document->SubPaths->size());
    if (subPathIndex < 0 || subPathIndex >= count || count < 2) return document;
    int target = subPathIndex;
    switch (move) {
        case SvgZOrderMove::Forward: target = subPathIndex + 1; break;
        case SvgZOrderMove::Backward: target = subPathIndex - 1; break;
        case SvgZOrderMove::ToFront: target = count - 1; break;
        case SvgZOrderMove::ToBack: target = 0; break;
    }
    // Clamping turns Forward on the last entry and Backward on the first into no move.
    target = std::clamp(target, 0, count - 1);
    if (target == subPathIndex) return document;
    std::vector<SvgSubPath> list = *document->SubPaths;
    const SvgSubPath moved = list[subPathIndex];
    list.erase(list.begin() + subPathIndex);
    // The target counts positions after the removal: moving B forward in A, B, C, D gives target
    // 2, and inserting there into A, C, D yields A, C, B, D.
    list.insert(list.begin() + target, moved);
    return PathTransformOps::WithSubPaths(*document, std::move(list));
}

SvgPathDocumentPtr ReverseOrder(const SvgPathDocumentPtr& document) {
    if (!document) throw ArgumentNullError("document");
    if (document->SubPaths->size() < 2) return document;
    std::vector<SvgSubPath> list(document->SubPaths->rbegin(), document->SubPaths->rend());
    return PathTransformOps::WithSubPaths(*document, std::move(list));
}

}  // namespace zamo::svg::PathOrderOps

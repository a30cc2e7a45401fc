#include "svg/SvgVectorFlattener.h"

#include "svg/PathStrokeOutliner.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgPathTessellator.h"
#include "svg/SvgVectorSceneRenderer.h"

namespace zamo::svg {

vector::SvgPathBridge::FlatPath FlattenForVector(std::string_view markup, int32_t closing, float x1, float y1, float x2,
                                                 float y2) {
    const std::shared_ptr<const SvgPathDocument> document = SvgDocumentParser::Parse(markup);
    vector::SvgPathBridge::FlatPath flat;
    flat.EvenOdd = document->FillRule == SvgFillRule::EvenOdd;
    flat.ViewBoxWidth = document->ViewBox.Width;
    for (const SvgSubPath& sub : *document->SubPaths) {
        if (!sub.Style) continue;
        flat.Dashes = vector::SvgPathBridge::DashStyle{
            std::vector<float>(sub.Style->DashArray->begin(), sub.Style->DashArray->end()),
            static_cast<int32_t>(sub.Style->LineCap), static_cast<int32_t>(sub.Style->LineJoin)};
        break;
    }
    for (const SvgPathTessellator::Polyline& line :
         SvgPathTessellator::Tessellate(*document, closing != 0, x1, y1, x2, y2)) {
        vector::PointList& points = flat.Contours.emplace_back();
        points.reserve(line.size());
        for (const SvgPoint& p : line) points.push_back({p.X, p.Y});
    }
    return flat;
}

void InstallVectorPathFlattener() {
    vector::SvgPathBridge::SetFlattener(&FlattenForVector);
    PathStrokeOutliner::InstallForVector();
    vector::VectorOps::SetSvgSceneRenderer(std::make_shared<const SvgVectorSceneRenderer>());
}

}  // namespace zamo::svg

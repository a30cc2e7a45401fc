/*
 * Fills a shape in two passes over the same markup: the first subpath's style gives colours,
 * stroke and opacity, then the scene support may add a payload and its identity. The defaults go
 * in first, so markup without subpaths or style still yields a complete shape.
 */
#include "svg/SvgShapeFactory.h"

#include <algorithm>

#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneSupport.h"

namespace zamo::svg::SvgShapeFactory {

std::pair<SvgShape, bool> Build(std::string_view svgText, const std::string& name, float x1, float y1, float x2,
                                float y2) {
    constexpr zamo::Rgba White{255, 255, 255, 255};
    SvgShape shape;
    shape.Name = name;
    shape.Kind = name;
    shape.Svg = std::string(svgText);
    shape.X1 = x1, shape.Y1 = y1, shape.X2 = x2, shape.Y2 = y2;
    shape.Stroke = 1;
    shape.Color = White;
    shape.FillColor = White;
    shape.Fill = false;
    shape.Hardness = 1;

    const std::shared_ptr<const SvgPathDocument> document = SvgDocumentParser::Parse(svgText);
    if (!document->SubPaths->empty()) {
        if (const std::shared_ptr<const SvgStyle>& style = document->SubPaths->front().Style) {
            shape.Color = style->Stroke ? *style->Stroke : White;
            shape.FillColor = style->Fill ? *style->Fill : White;
            shape.Fill = style->Fill != nullptr;
            // Without a stroke colour the width is 0; with one, a thin stroke is raised to 1, so
            // 0.25 becomes 1 and 3 stays 3.
            shape.Stroke = style->Stroke ? std::max(1.0f, style->StrokeWidth) : 0.0f;
            shape.Opacity = style->Opacity;
        }
    }
    bool isScene = false;
    std::optional<std::string> identity;
    if (std::optional<std::string> scene = SvgSceneSupport::BuildPayloadAndIdentity(svgText, isScene, identity)) {
        shape.Scene = std::move(scene);
        shape.SceneIdentity = std::move(identity);
    }
    return {std::move(shape), isScene};
}

}  // namespace zamo::svg::SvgShapeFactory

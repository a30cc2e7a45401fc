#include "svg/SvgVectorSceneRenderer.h"

#include <cmath>

#include "core/Errors.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneSupport.h"

namespace zamo::svg {

namespace {

struct ParsedScene final : vector::ISvgSceneRenderer::Scene {
    explicit ParsedScene(SvgScenePtr document) : Document(std::move(document)) {}
    SvgScenePtr Document;
};

struct BuiltPlan final : vector::ISvgSceneRenderer::Plan {
    explicit BuiltPlan(SvgRenderPlanPtr render) : Render(std::move(render)) {}
    SvgRenderPlanPtr Render;
};

// Scenes and plans come back only to the renderer that made them; another
// renderer's (one replaced while a shape was drawn) is refused.
template <typename Mine, typename Given>
const Mine& Own(const Given& given) {
    const auto* mine = dynamic_cast<const Mine*>(&given);
    if (!mine) throw InvalidOperationError("The scene was made by another renderer.");
    return *mine;
}

SvgMatrix Placement(const SvgSceneDocument& document, const SvgShape& shape) {
    return SvgSceneRenderer::BuildPlacementTransform(&document, shape.X1, shape.Y1, shape.X2, shape.Y2, shape.Angle);
}

}  // namespace

std::shared_ptr<const vector::ISvgSceneRenderer::Scene> SvgVectorSceneRenderer::Parse(
    std::string_view markup, const std::optional<std::string>& identity) const {
    const std::optional<std::string_view> identityJson =
        identity ? std::optional<std::string_view>(*identity) : std::nullopt;
    SvgSceneParseResult parsed = SvgSceneSupport::ParseShapeScene(markup, identityJson);
    if (!parsed.Scene || !parsed.Scene->Root || parsed.Scene->Root->Children->empty()) return nullptr;
    return std::make_shared<const ParsedScene>(std::move(parsed.Scene));
}

std::shared_ptr<const vector::ISvgSceneRenderer::Plan> SvgVectorSceneRenderer::BuildPlan(const Scene& scene,
                                                                                         const SvgShape& shape) const {
    const SvgSceneDocument& document = *Own<ParsedScene>(scene).Document;
    // Relative images are found beside the file the shape was read from.
    SvgSceneRenderer::SvgRenderContext context;
    if (shape.SourceFolder) context.DocumentFolder = std::filesystem::path(*shape.SourceFolder);
    SvgRenderPlanPtr plan = SvgSceneRenderer::BuildPlan(&document, Placement(document, shape), context);
    if (!plan || plan->Items->empty()) return nullptr;
    return std::make_shared<const BuiltPlan>(std::move(plan));
}

void SvgVectorSceneRenderer::Rasterize(Layer& layer, const Plan& plan) const {
    SvgSceneRasterizer::Rasterize(layer, *Own<BuiltPlan>(plan).Render);
}

std::optional<ShapeBox> SvgVectorSceneRenderer::PaintedBounds(const Scene& scene, const SvgShape& shape) const {
    const SvgSceneDocument& document = *Own<ParsedScene>(scene).Document;
    const SvgBounds b = SvgSceneGeometry::GetPaintedBounds(document, Placement(document, shape));
    if (!std::isfinite(b.MinX) || !std::isfinite(b.MinY) || !std::isfinite(b.MaxX) || !std::isfinite(b.MaxY))
        return std::nullopt;
    return ShapeBox{b.MinX, b.MinY, b.MaxX, b.MaxY};
}

}  // namespace zamo::svg

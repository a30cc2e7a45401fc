/*
 * Turns a scene session into a flat path session once a trial drawing has shown that the look
 * survives. The candidate path and its single style are built first, then scene and candidate are
 * drawn into two scratch layers and compared value by value. Only after that comparison passes
 * does the session swap its scene for the path and record the edit. The stroke scale used for the
 * style is the same one used for the markup of the trial shape, so both sides agree on outline
 * width.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Numerics.h"
#include "document/Layer.h"
#include "engine/SvgEditSession.h"
#include "engine/SvgEditSessionDetail.h"
#include "engine/VectorShapeRasterizer.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneSupport.h"

// Flatten to path: the scene becomes one flat path in one style, only when
// both render the same pixels where the layer shows the shape.

namespace zamo {

// The geometric mean of the horizontal and vertical scale from view box to shape box, because an
// outline has one width while the box may stretch unevenly. A 400 by 100 box over a 100 by 100
// view box gives 4 and 1, so the result is 2. The lower bounds keep a collapsed box from giving
// zero and an empty view box from dividing by zero.
float SvgEditSession::PlacementStrokeScale(const svg::SvgSceneDocument& scene) const {
    const SvgShape& shape = origin_.Shape();
    const float sx = std::max(1.0f, std::abs(shape.X2 - shape.X1)) / std::max(0.001f, scene.ViewBox.Width);
    const float sy = std::max(1.0f, std::abs(shape.Y2 - shape.Y1)) / std::max(0.001f, scene.ViewBox.Height);
    return std::sqrt(sx * sy);
}

// Draws both versions at the shape's real placement into scratch layers cut to the area around it;
// the session itself is not changed.
bool SvgEditSession::FlattenPreservesPixels(const svg::SvgScenePtr& scene,
                                            const std::shared_ptr<const svg::SvgPathDocument>& path,
                                            const SvgShapeStyle& style, std::string& reason) const {
    reason.clear();
    const SvgShape& shape = origin_.Shape();
    const float minX = std::min(shape.X1, shape.X2), maxX = std::max(shape.X1, shape.X2);
    const float minY = std::min(shape.Y1, shape.Y2), maxY = std::max(shape.Y1, shape.Y2);
    const double cx = (static_cast<double>(minX) + maxX) / 2, cy = (static_cast<double>(minY) + maxY) / 2;
    const double stroke = std::max({0.0, static_cast<double>(style.Stroke), static_cast<double>(shape.Stroke)});
    // Half the diagonal reaches the corners at whatever angle the box is turned about its centre;
    // half the outline and 4 pixels of margin come on top. A 30 by 40 box with stroke 2 gives 25 +
    // 1 + 4 = 30.
    const double r =
        std::hypot(static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY) / 2 + stroke / 2 + 4;
    // The square around the centre is cut to the layer, so differences outside it do not count.
    // With cx 20 and r 30 the left edge is 0, not -10. Saturating keeps huge coordinates within
    // the integer range.
    const int32_t left = std::max(0, SaturateToInt32(std::floor(cx - r)));
    const int32_t top = std::max(0, SaturateToInt32(std::floor(cy - r)));
    const int32_t right = std::min(origin_.LayerWidth(), SaturateToInt32(std::ceil(cx + r)));
    const int32_t bottom = std::min(origin_.LayerHeight(), SaturateToInt32(std::ceil(cy + r)));
    const int64_t width = static_cast<int64_t>(right) - left, height = static_cast<int64_t>(bottom) - top;
    // A shape lying wholly outside the layer ends here, before a negative size could be cast to
    // unsigned for the scratch layers.
    if (width <= 0 || height <= 0) {
        reason = "its drawn extent is empty";
        return false;
    }
    const auto dx = static_cast<float>(left), dy = static_cast<float>(top);
    // Moves the box into the scratch layers' own coordinates. Both drawings must use these same
    // shifted corners, or the comparison would see an offset.
    const float x1 = shape.X1 - dx, y1 = shape.Y1 - dy, x2 = shape.X2 - dx, y2 = shape.Y2 - dy;

    const auto sceneLayer =
        Layer::NewVector("flatten-gate-scene", static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    const svg::SvgMatrix placement =
        svg::SvgSceneRenderer::BuildPlacementTransform(scene.get(), x1, y1, x2, y2, shape.Angle);
    svg::SvgSceneRasterizer::Rasterize(*sceneLayer, *svg::SvgSceneRenderer::BuildPlan(scene.get(), placement));

    const auto flatLayer =
        Layer::NewVector("flatten-gate-flat", static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    SvgShape flat = shape;
    flat.Svg = svg::SvgDocumentWriter::Write(*ApplyStyle(path, ToSvgStyle(style)));
    // Drawn as the layer will draw the committed shape.
    flat.Scene = detail::FlattenedSceneMarkup(path, style, PlacementStrokeScale(*scene));
    // The identity is taken from the markup just assigned, so flat.Scene has to be set first.
    flat.SceneIdentity = svg::SvgSceneSupport::CaptureIdentityFromMarkup(*flat.Scene);
    flat.X1 = x1, flat.Y1 = y1, flat.X2 = x2, flat.Y2 = y2;
    VectorShapeRasterizer::Shared()->RasterizeShape(*flatLayer, style.ApplyTo(flat), std::nullopt);

    const PixelBuffer& a = sceneLayer->Pixels;
    const PixelBuffer& b = flatLayer->Pixels;
    // A difference of 1 per stored value is accepted as rounding; a difference of 2 anywhere
    // refuses the flattening.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 1) {
            reason = "its fill and outline cannot be reproduced exactly as a single flat path";
            return false;
        }
    return true;
}

// All refusals come before the first assignment to a member, so a failed attempt leaves scene,
// style and history as they were.
bool SvgEditSession::TryFlattenToPath(std::string& reason, std::optional<std::string> label) {
    reason.clear();
    if (isClosed_) {
        reason = "the edit session is closed";
        return false;
    }
    if (!scene_) {
        reason = "it is already a flat path";
        return false;
    }
    std::shared_ptr<const svg::SvgPathDocument> candidate;
    std::optional<std::string> why;
    if (!svg::SvgSceneAdapter::TryFlattenToPathDocument(*scene_, candidate, why) || !candidate) {
        reason = why ? *why : "it cannot be represented as a single path";
        return false;
    }
    const svg::SvgStyle none;
    // The first sub-path's style stands for the whole path, or an empty style if it has none.
    // Where that choice loses something visible, the pixel comparison below refuses.
    const svg::SvgStyle& paint = !candidate->SubPaths->empty() && candidate->SubPaths->front().Style
                                     ? *candidate->SubPaths->front().Style
                                     : none;
    const SvgShapeStyle style = SvgShapeStyle::FromSvgStyle(paint, PlacementStrokeScale(*scene_));
    if (!FlattenPreservesPixels(scene_, candidate, style, reason)) return false;

    // The style goes in before Accept, because StyledDocument writes the markup with style_.
    // Dropping scene_ makes later path edits through ReplaceDocument possible, and
    // flattenedToPath_ tells BuildRefreshedScene to rebuild scene markup from the path.
    style_ = style;
    styleChanged_ = !style_.PaintsLike(origin_.BaselineStyle());
    scene_.reset();
    document_ = candidate;
    flattenedToPath_ = true;
    Accept(svg::SvgDocumentWriter::Write(*StyledDocument(document_)), std::move(label), "Flatten to path");
    return true;
}

}  // namespace zamo

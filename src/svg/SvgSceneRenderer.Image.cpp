/*
 * Turns image references into render nodes, both for image elements and for the image primitives
 * of a filter. WalkImage and FilterImages hand a reference, a box and a matrix to PlaceImage,
 * which answers with at most one node, or an empty list when nothing can be drawn. A raster
 * becomes a leaf filled with an image paint; markup is parsed and planned by a PlanBuilder of its
 * own, then wrapped in a clipped group. The context's ImageChain passes from document to document
 * and stops a file from drawing itself.
 */
#include <algorithm>
#include <cmath>

#include "svg/SvgFilters.h"

#include "svg/SvgImageSource.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneParser.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgSceneRendererDetail.h"

namespace zamo::svg::SvgSceneRenderer::Detail {

namespace {

// A reference as a note shows it: data URIs cut after their header.
std::string Shown(const std::string& href) {
    if (SvgImageSource::Classify(href) != SvgImageSource::HrefKind::Data || href.size() <= 40) return href;
    return href.substr(0, 40) + "...";
}

// image-rendering: the values asking for blocks of pixels sample the nearest.
bool IsSmooth(const std::string* rendering) {
    return !rendering || !(*rendering == "optimizeSpeed" || *rendering == "pixelated" || *rendering == "crisp-edges");
}

// The image's viewport: its width and height, a size left out taken from
// the image's own in its aspect.
bool ViewportSize(const ImageBox& image, float iw, float ih, float& w, float& h) {
    w = image.Width;
    h = image.Height;
    if (image.WidthAuto && image.HeightAuto) {
        w = iw;
        h = ih;
    } else if (image.WidthAuto) {
        // With a height of 50 and an image of 200 by 100 the width becomes 50 * 200 / 100 = 100.
        // An image without height gives 0, which the check at the end refuses.
        w = ih > 0 ? image.Height * iw / ih : 0;
    } else if (image.HeightAuto) {
        h = iw > 0 ? image.Width * ih / iw : 0;
    }
    return std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
}

}  // namespace

// `world` already holds the node's own transform; x and y are added in PlaceImage. The aspect is
// passed as a view into the node's attribute, which outlives the call.
SvgRenderNodeList PlanBuilder::WalkImage(const SvgImageSceneNode& image, const SvgMatrix& world) {
    const auto find = [&](const char* name) {
        return image.ExtraAttributes ? image.ExtraAttributes->Find(name) : nullptr;
    };
    const std::string* aspect = find("preserveAspectRatio");
    const std::string* rendering = find("image-rendering");
    return PlaceImage(image.Href, {image.X, image.Y, image.Width, image.Height, image.WidthAuto, image.HeightAuto},
                      aspect ? std::string_view(*aspect) : std::string_view(), IsSmooth(rendering), world);
}

SvgRenderNodeList PlanBuilder::PlaceImage(const std::string& href, const ImageBox& box, std::string_view aspect,
                                          bool smooth, const SvgMatrix& world) {
    const auto none = EmptyList<SvgRenderNodePtr>();
    // Refused references are noted where the markup is read.
    if (SvgImageSource::RefusalReason(href)) return none;
    const std::string key = "image:" + href;
    const bool relative = SvgImageSource::Classify(href) == SvgImageSource::HrefKind::Relative;
    std::string file;
    // Normalising makes "a/../b.svg" and "b.svg" one entry in the chain. The path stays empty for
    // other kinds of reference and when no folder is known, and the loop check is then passed
    // over.
    if (relative && context_.DocumentFolder)
        file = (*context_.DocumentFolder / std::filesystem::path(href)).lexically_normal().string();
    if (!file.empty() &&
        std::find(context_.ImageChain.begin(), context_.ImageChain.end(), file) != context_.ImageChain.end()) {
        Report(key, "image '" + Shown(href) + "' (it leads back to a document that draws it)");
        return none;
    }
    const auto fetched = SvgImageSource::Fetch(href, context_.DocumentFolder);
    if (!fetched.Image) {
        Report(key, "image '" + Shown(href) + "' (" + fetched.Failure + ")");
        return none;
    }
    const SvgMatrix toLayer = world * SvgMatrix{1, 0, 0, 1, box.X, box.Y};

    if (const auto& raster = fetched.Image->Raster) {
        const auto iw = static_cast<float>(raster->Width), ih = static_cast<float>(raster->Height);
        float w = 0, h = 0;
        if (!ViewportSize(box, iw, ih, w, h)) return none;
        // The fit maps image pixels into the viewport. A 200 by 100 image centred at scale 0.5 in
        // a 100 by 100 viewport has F = 25, so the quad below runs from y 25 to 25 + 0.5 * 100 =
        // 75.
        const SvgMatrix fit = SvgPatternResolver::FitViewBox({0, 0, iw, ih}, w, h, aspect);
        // What shows is the image within its viewport.
        const float x0 = std::max(0.0f, fit.E), y0 = std::max(0.0f, fit.F);
        const float x1 = std::min(w, fit.E + fit.A * iw), y1 = std::min(h, fit.F + fit.D * ih);
        if (!(x1 > x0 && y1 > y0)) return none;
        // Sampling runs backwards, from a layer pixel to an image pixel, so a matrix that cannot
        // be inverted leaves nothing to draw.
        SvgMatrix layerToImage;
        if (!TryInvert(toLayer * fit, layerToImage)) return none;
        SvgSceneFillCommand fill;
        fill.Contour = Quad(toLayer, x0, y0, x1, y1);
        fill.Contours = MakeList(std::vector<SvgPointList>{fill.Contour});
        fill.Transform = toLayer;
        fill.Image = SvgImagePaint{raster, layerToImage, smooth};
        SvgSceneDrawItem item;
        item.Fill = std::move(fill);
        return MakeList(std::vector<SvgRenderNodePtr>{std::make_shared<const SvgSceneLeafRenderNode>(std::move(item))});
    }

    // The chain gains one entry for each document entered, so its size is the depth. Rasters have
    // returned above and are not held to this limit.
    if (context_.ImageChain.size() >= MaxImageNesting) {
        Report("image-depth", "image (SVG images nest deeper than " + std::to_string(MaxImageNesting) + " levels)");
        return none;
    }
    const auto parsed = SvgSceneParser::Parse(*fetched.Image->Markup, SvgMarkupOrigin::Foreign);
    for (const auto& loss : parsed.Diagnostics)
        if (loss.ElementName == "image") Report(key + ":" + loss.Reason, loss.ElementName + ": " + loss.Reason);
    const SvgSceneDocument& nested = *parsed.Scene;
    const SvgViewBox& viewBox = nested.ViewBox;
    float w = 0, h = 0;
    if (!(viewBox.Width > 0 && viewBox.Height > 0) ||
        !ViewportSize(box, nested.Width.value_or(viewBox.Width), nested.Height.value_or(viewBox.Height), w, h))
        return none;
    // References in a nested file resolve against that file's folder, not the outer document's;
    // markup not read through a relative reference gets no folder.
    SvgRenderContext inner;
    if (relative && context_.DocumentFolder) inner.DocumentFolder = std::filesystem::path(file).parent_path();
    inner.ImageChain = context_.ImageChain;
    inner.ImageChain.push_back(file.empty() ? key : file);
    PlanBuilder builder(nested, std::move(inner));
    // The nested plan is built straight into layer coordinates, so its nodes join the outer tree
    // without another matrix.
    const auto plan = builder.Build(toLayer * SvgPatternResolver::FitViewBox(viewBox, w, h, aspect));
    for (const auto& message : *plan->UnsupportedPaints) Report(key + ":" + message, message);
    if (plan->Nodes->empty()) return none;
    SvgSceneClipCommand viewport;
    viewport.Contours = MakeList(std::vector<SvgPointList>{Quad(toLayer, 0, 0, w, h)});
    return MakeList(std::vector<SvgRenderNodePtr>{std::make_shared<const SvgSceneGroupRenderNode>(
        plan->Nodes, 1.0f, SvgBlendMode::Normal, std::move(viewport), std::nullopt)});
}

// Entry i of the result belongs to primitive i, so a primitive that is no image or cannot be drawn
// still gets an empty list. `nodes` refers into the vector and holds only until the next
// emplace_back.
SharedList<SvgRenderNodeList> PlanBuilder::FilterImages(const SvgSceneFilterCommand& filter, const SvgMatrix& world) {
    std::vector<SvgRenderNodeList> images;
    const SvgFilterLength unset{NAN, false};
    for (const SvgFilterPrimitive& p : *filter.Definition->Primitives) {
        auto& nodes = images.emplace_back(EmptyList<SvgRenderNodePtr>());
        if (p.Kind != SvgFilterPrimitiveKind::Image || !p.Href) continue;
        const auto region = FilterSubRegion(filter, p.SubRegion.value_or(SvgFilterRegion{unset, unset, unset, unset}));
        const float rw = region.MaxX - region.MinX, rh = region.MaxY - region.MinY;
        // Where the image's origin lies. On a turned or skewed element, as
        // every primitive works along the layer's axes there, the image
        // stands upright at the whole pixel corner of its subregion's box,
        // scaled as the element's lengths are.
        SvgMatrix place = world * SvgMatrix{1, 0, 0, 1, region.MinX, region.MinY};
        if (world.B != 0 || world.C != 0) {
            SvgBoundsBuilder box;
            for (const SvgPoint corner : {SvgPoint{region.MinX, region.MinY}, SvgPoint{region.MaxX, region.MinY},
                                          SvgPoint{region.MinX, region.MaxY}, SvgPoint{region.MaxX, region.MaxY}})
                box.Include(world.Apply(corner));
            // A quarter turn with A = 0, B = 1, C = -1, D = 0 takes the region 0,0 to 10,20 to the
            // box -20,0 to 0,10, so the image starts at -20,0.
            place = {filter.ScaleX, 0, 0, filter.ScaleY, std::floor(box.MinX), std::floor(box.MinY)};
        }
        std::string id;
        if (!TryReferenceId(*p.Href, id)) {
            nodes = PlaceImage(*p.Href, {0, 0, rw, rh}, p.PreserveAspectRatio.value_or(""),
                               IsSmooth(p.ImageRendering ? &*p.ImageRendering : nullptr), place);
            continue;
        }
        const SvgSceneNode* target = FindById(id);
        if (!target) continue;
        // The element draws as an instance: hidden definitions show, and
        // uses inside it keep their cycle checks.
        instanceChain_.push_back(id);
        // WalkTree reads the top of the style, context and inherited stacks as soon as the chain
        // is not empty, so the four are pushed together and popped together.
        instanceStyles_.push_back(target->Style);
        instanceContexts_.push_back(target->Style);
        instanceInherited_.push_back(OwnInherited(*target));
        nodes = WalkTree(*target, 1, place);
        instanceChain_.pop_back();
        instanceStyles_.pop_back();
        instanceContexts_.pop_back();
        instanceInherited_.pop_back();
    }
    return MakeList(std::move(images));
}

}  // namespace zamo::svg::SvgSceneRenderer::Detail

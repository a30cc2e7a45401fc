#include "svg/SvgCapability.h"

#include <algorithm>
#include <set>

#include "core/Errors.h"
#include "svg/SvgFilters.h"
#include "svg/SvgSceneRenderer.h"

namespace zamo::svg::SvgCapability {

namespace {

void CollectOne(const SvgSceneNode& n, std::set<std::string>& f) {
    if (n.ClipPathId) f.insert("clip-path");
    if (n.MaskId) f.insert("mask");
    if (n.BlendMode != SvgBlendMode::Normal) f.insert("blend-mode");
    if (n.Opacity < 1) f.insert("group-opacity");
    if (!n.Transform.IsIdentity()) f.insert("transform");
    if (n.Style.Fill.IsResourceBacked() || n.Style.Stroke.IsResourceBacked()) f.insert("paint-server");
    if (!n.Style.DashArray->empty()) f.insert("dash");
    if (n.Style.LineCap != SvgLineCap::Butt || n.Style.LineJoin != SvgLineJoin::Miter) f.insert("stroke-shape");
    switch (n.Kind()) {
        case SvgElementKind::Text: f.insert("text"); break;
        case SvgElementKind::Image: f.insert("image"); break;
        case SvgElementKind::Use: f.insert("use"); break;
        case SvgElementKind::Group: f.insert("group"); break;
        case SvgElementKind::Path:
            if (static_cast<const SvgPathSceneNode&>(n).Path->HasCurves()) f.insert("curve");
            break;
        case SvgElementKind::Rect:
        case SvgElementKind::Circle:
        case SvgElementKind::Ellipse:
        case SvgElementKind::Line:
        case SvgElementKind::Polyline:
        case SvgElementKind::Polygon: f.insert("basic-shape"); break;
    }
}

SvgCapabilityReport Report(const SvgSceneDocument& document, SvgLosses losses) {
    std::set<std::string> features;
    Collect(*document.Root, features);
    SvgCapabilityReport report;
    report.Features = MakeList(std::vector<std::string>(features.begin(), features.end()));
    report.IsFullySupported = losses.empty();
    if (!losses.empty()) report.Losses = MakeList(std::move(losses));
    return report;
}

}  // namespace

void Collect(const SvgSceneNode& node, std::set<std::string>& features) {
    SvgSceneDocument::Visit(node, [&](const SvgSceneNode& n) { CollectOne(n, features); });
}

namespace {

// Whether a filter value is drawn as written. "none" asks for no filter, a
// list of filter functions is no reference, and a value of functions that
// does not read is no filter at all (as CSS drops a value it cannot read):
// each is drawn as written. In a list each filter is drawn on its own and a
// url that names nothing is passed over. A lone reference to no filter
// hides its element, as written, so it is not drawn without it; the broken
// reference itself stays noted.
bool DrawnAsWritten(std::string_view value, bool reference, const SvgSceneDocument& document) {
    if (const auto items = SvgFilterReference::SplitList(value); !reference && items && items->size() > 1)
        return std::all_of(items->begin(), items->end(), [&](std::string_view item) {
            std::string id;
            if (SvgFilterReference::TryParseId(item, id) && !document.Resources->Find(id)) return true;
            return DrawnAsWritten(item, false, document);
        });
    std::string id;
    if (!SvgFilterReference::TryParseId(value, id)) return value.find("url(") == std::string_view::npos;
    const SvgPaintResource* resource = document.Resources->Find(id);
    if (!resource || resource->ElementKind != "filter") return !reference;
    if (reference) return false;
    SvgLosses diagnostics;
    const SvgFilterDefinition definition = SvgFilterParser::Parse(*resource, diagnostics);
    // Bounding-box primitive units are carried to user space when drawn.
    return diagnostics.empty() && IsAppliedByRenderer(WithPrimitivesInUserSpace(definition, 0, 0, 1, 1));
}

}  // namespace

bool IsAppliedFilterLoss(const std::string& element, const std::string& message, const SvgSceneDocument& document) {
    const bool reference =
        element == "filter reference" && message.find("names no filter definition") != std::string::npos;
    if (!reference && (element != "filter" || message.find("is not applied") == std::string::npos)) return false;
    const size_t first = message.find('\''), last = message.rfind('\'');
    if (first == std::string::npos || first == last) return false;
    return DrawnAsWritten(std::string_view(message).substr(first + 1, last - first - 1), reference, document);
}

SvgLosses DropRenderedTextPathLosses(
    const SvgLosses& losses, const SvgSceneDocument& document,
    const std::function<bool(const SvgSceneDocument&, const SvgSceneNode&, const SvgTextRun&)>& isRenderable) {
    int count = 0;
    document.Visit([&](const SvgSceneNode& n) {
        if (n.Kind() != SvgElementKind::Text) return;
        for (const auto& run : *static_cast<const SvgTextSceneNode&>(n).Runs)
            if (run.TextPath && isRenderable(document, n, run)) ++count;
    });
    if (count == 0) return losses;
    SvgLosses kept;
    for (const auto& loss : losses) {
        if (count > 0 && loss.ElementName == "textPath" &&
            loss.Reason == "Text on a path is not laid out; the run is not drawn") {
            --count;
            continue;
        }
        kept.push_back(loss);
    }
    return kept;
}

SvgCapabilityReport Describe(const SvgScenePtr& document, const SvgLosses& diagnostics) {
    if (!document) throw ArgumentNullError("document");
    SvgLosses kept;
    for (const auto& d : diagnostics)
        if (!IsAppliedFilterLoss(d.ElementName, d.Reason, *document)) kept.push_back(d);
    kept = DropRenderedTextPathLosses(
        kept, *document, [](const SvgSceneDocument& scene, const SvgSceneNode& node, const SvgTextRun& run) {
            return SvgSceneRenderer::IsTextPathRenderable(&scene, &node, run);
        });
    return Report(*document, std::move(kept));
}

SvgCapabilityReport Describe(const SvgScenePtr& document) {
    if (!document) throw ArgumentNullError("document");
    return Report(*document, {});
}

}  // namespace zamo::svg::SvgCapability

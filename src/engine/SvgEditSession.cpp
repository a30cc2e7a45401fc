/*
 * Holds the state of one editing session and the few methods through which it changes. A session
 * works either on a scene or, when scene_ is null, on a path document painted with one style. An
 * accepted edit of scene or path writes its markup first, then stores the new content, and ends in
 * Accept, which updates the current markup, dirty flag, revision and history label. ReplaceStyle
 * goes its own way: it raises the revision but leaves the current markup alone. Edits that change
 * nothing return false, and a null document or scene throws.
 */
#include "engine/SvgEditSession.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "engine/SvgEditSessionDetail.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneEquivalence.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneSupport.h"
#include "svg/SvgSceneWriter.h"

namespace zamo {

namespace {

// A null pointer stands for no paint, which keeps it apart from a colour that happens to be
// transparent.
svg::ColorPtr ColorOrNone(bool present, const Rgba& color) {
    return present ? std::make_shared<const Rgba>(color) : nullptr;
}

// Compares the colours themselves, not the pointers; a missing colour equals only another missing
// one.
bool SameColor(const svg::ColorPtr& a, const svg::ColorPtr& b) { return (!a && !b) || (a && b && *a == *b); }

}  // namespace

// A null document is replaced by the empty one, so later code can use document_ without a null
// test. Both style copies come from origin_, which must therefore be initialised before them.
SvgEditSession::SvgEditSession(uint64_t layerId, int32_t layerWidth, int32_t layerHeight, int32_t shapeIndex,
                               SvgShape shape, std::vector<VectorShape> baselineShapes,
                               std::shared_ptr<const svg::SvgPathDocument> document,
                               std::vector<std::string> diagnostics, svg::SvgScenePtr scene,
                               std::optional<svg::SvgCapabilityReport> capability)
    : origin_(layerId, layerWidth, layerHeight, shapeIndex, std::move(shape), std::move(baselineShapes)),
      style_(origin_.BaselineStyle()),
      previewedStyle_(origin_.BaselineStyle()),
      document_(document ? std::move(document) : svg::SvgPathDocument::Empty()),
      scene_(std::move(scene)),
      diagnostics_(std::move(diagnostics)) {
    capability_ = capability ? std::move(*capability)
                             : svg::SvgCapability::Describe(scene_ ? scene_ : svg::SvgSceneDocument::Empty());
    ReportStyleConflictIfAny();
    // Comes after the style, document and scene are in place, because BuildSvg reads all three.
    // Initial, current and previewed markup start out equal.
    initialMarkup_ = BuildSvg();
    currentMarkup_ = initialMarkup_;
    previewedMarkup_ = initialMarkup_;
}

void SvgEditSession::SetFreeformSmoothingPercent(double percent) {
    freeformSmoothingPercent_ = std::clamp(percent, 0.0, 100.0);
}

// A flat shape renders with one fill and one stroke, so sub-paths that were
// painted differently in the source lose their colours.
void SvgEditSession::ReportStyleConflictIfAny() {
    const auto& subPaths = *document_->SubPaths;
    if (subPaths.size() < 2) return;
    const svg::SvgStyle* reference = nullptr;
    // Each styled sub-path is measured against the first styled one, and one note is enough
    // however many differ. Unstyled sub-paths are skipped, but a fill of none against a red fill
    // counts as a difference.
    for (const svg::SvgSubPath& sub : subPaths) {
        if (!sub.Style) continue;
        if (!reference) {
            reference = sub.Style.get();
            continue;
        }
        if (!SameColor(sub.Style->Fill, reference->Fill) || !SameColor(sub.Style->Stroke, reference->Stroke)) {
            diagnostics_.emplace_back(
                "Subpaths use different colours; the whole shape renders with one fill and stroke");
            return;
        }
    }
}

// A scene takes precedence; the path document and style_ matter only without one.
std::string SvgEditSession::BuildSvg() const {
    if (scene_) return svg::SvgSceneWriter::WriteCore(*scene_);
    return svg::SvgDocumentWriter::Write(*StyledDocument(document_));
}

std::shared_ptr<const svg::SvgPathDocument> SvgEditSession::StyledDocument(
    const std::shared_ptr<const svg::SvgPathDocument>& document) const {
    return ApplyStyle(document, ToSvgStyle(style_));
}

// Gives all sub-paths one shared style in a copy, leaving the document passed in unchanged.
// Whatever styles the sub-paths had are dropped. A document without sub-paths is returned as it
// is, the same pointer.
std::shared_ptr<const svg::SvgPathDocument> SvgEditSession::ApplyStyle(
    const std::shared_ptr<const svg::SvgPathDocument>& document, const svg::SvgStyle& style) {
    if (!document) throw ArgumentNullError("document");
    if (document->SubPaths->empty()) return document;
    auto styled = std::make_shared<svg::SvgPathDocument>(*document);
    const auto shared = std::make_shared<const svg::SvgStyle>(style);
    std::vector<svg::SvgSubPath> subPaths;
    subPaths.reserve(document->SubPaths->size());
    for (const svg::SvgSubPath& sub : *document->SubPaths) subPaths.push_back({sub.Nodes, sub.Closed, shared});
    styled->SubPaths = svg::MakeList(std::move(subPaths));
    return styled;
}

// A stroke of 0 or less becomes no outline colour together with width 0, and opacity is held to 0
// to 1, so 1.5 becomes 1.
svg::SvgStyle SvgEditSession::ToSvgStyle(const SvgShapeStyle& style) {
    svg::SvgStyle out;
    out.Fill = ColorOrNone(style.Fill, style.FillColor);
    out.Stroke = ColorOrNone(style.Stroke > 0, style.Color);
    out.StrokeWidth = style.Stroke > 0 ? style.Stroke : 0;
    out.Opacity = std::clamp(style.Opacity, 0.0f, 1.0f);
    return out;
}

// The outline width is divided by the placement scale, because the markup is in view box units and
// grows again when placed: a width of 6 at scale 2 is written as 3. A scale that is zero, negative
// or not finite counts as 1.
std::string detail::FlattenedSceneMarkup(const std::shared_ptr<const svg::SvgPathDocument>& path,
                                         const SvgShapeStyle& style, float strokeScale) {
    const float scale = std::isfinite(strokeScale) && strokeScale > 0 ? strokeScale : 1.0f;
    return svg::SvgSceneMigration::BuildSceneMarkup(path, ColorOrNone(style.Fill, style.FillColor),
                                                    ColorOrNone(style.Stroke > 0, style.Color), style.Stroke / scale,
                                                    style.Opacity);
}

// Picks the scene markup to go with the shape. A flattened path comes first and needs the
// placement scale, an open scene is written as it stands, and a plain path gets new markup only if
// the shape had a scene at the opening. Otherwise there is none.
std::optional<std::string> SvgEditSession::BuildRefreshedScene() const {
    if (flattenedToPath_) {
        // PlacementStrokeScale reads only the view box of the scene it is given, so an otherwise
        // default document carrying the path's view box is enough once scene_ is gone.
        svg::SvgSceneDocument box;
        box.ViewBox = document_->ViewBox;
        return detail::FlattenedSceneMarkup(document_, style_, PlacementStrokeScale(box));
    }
    if (scene_) return svg::SvgSceneWriter::WriteCore(*scene_);
    if (!origin_.Shape().Scene) return std::nullopt;
    return svg::SvgSceneMigration::BuildSceneMarkup(document_, ColorOrNone(style_.Fill, style_.FillColor),
                                                    ColorOrNone(style_.Stroke > 0, style_.Color), style_.Stroke,
                                                    style_.Opacity);
}

// The shared last step of an accepted content change; callers check for real changes beforehand,
// since this marks the session dirty regardless.
void SvgEditSession::Accept(std::string markup, std::optional<std::string> label, std::string_view defaultLabel) {
    currentMarkup_ = std::move(markup);
    isDirty_ = true;
    ++revision_;
    const std::string chosen = label ? std::move(*label) : std::string(defaultLabel);
    // A missing label takes the default, while a blank one leaves the earlier history label in
    // place.
    if (!IsNullOrWhiteSpace(chosen)) historyLabel_ = chosen;
}

bool SvgEditSession::ReplaceDocument(const std::shared_ptr<const svg::SvgPathDocument>& document,
                                     std::optional<std::string> label) {
    if (!document) throw ArgumentNullError("document");
    // A scene session edits its paths through the scene.
    if (isClosed_ || scene_) return false;
    std::string markup = svg::SvgDocumentWriter::Write(*StyledDocument(document));
    // Compares the written markup, not the pointers, so a new document that writes out the same is
    // no edit.
    if (markup == currentMarkup_) return false;
    document_ = document;
    Accept(std::move(markup), std::move(label), "Edit path");
    return true;
}

// This swaps one scene for another but cannot turn a path session into a scene session, since it
// refuses when scene_ is null. Equivalence is judged on the documents, before any markup is
// written.
bool SvgEditSession::ReplaceScene(const svg::SvgScenePtr& scene, std::optional<std::string> label) {
    if (!scene) throw ArgumentNullError("scene");
    if (isClosed_ || !scene_ || svg::SvgSceneEquivalence::DocumentsAreEquivalent(*scene_, *scene)) return false;
    std::string markup = svg::SvgSceneWriter::WriteCore(*scene);
    scene_ = scene;
    Accept(std::move(markup), std::move(label), "Edit object");
    return true;
}

bool SvgEditSession::ReplaceScenePath(const Guid& nodeId, const std::shared_ptr<const svg::SvgPathDocument>& path,
                                      std::optional<std::string> label) {
    if (!path) throw ArgumentNullError("document");
    if (isClosed_ || !scene_) return false;
    const svg::SvgNodePtr node = scene_->FindNode(nodeId);
    // The cast gives null both for a missing node and for one that is not a path, so a single test
    // covers the two.
    const auto* pathNode = dynamic_cast<const svg::SvgPathSceneNode*>(node.get());
    if (!pathNode) return false;
    // Copying the node keeps everything but its path, and the node in the current scene stays
    // untouched.
    auto replacement = std::make_shared<svg::SvgPathSceneNode>(*pathNode);
    replacement->Path = path;
    return ReplaceScene(svg::SvgSceneOps::ReplaceNode(scene_, nodeId, replacement),
                        label ? std::move(label) : std::optional<std::string>("Edit path nodes"));
}

// The style is normalized before the comparison, so one that paints like the current style is no
// change.
bool SvgEditSession::ReplaceStyle(const SvgShapeStyle& given) {
    const SvgShapeStyle style = given.Normalized();
    if (isClosed_ || style.PaintsLike(style_)) return false;
    style_ = style;
    // Measured against the style at the opening, not the previous one, so returning to the opening
    // style clears the flag again.
    styleChanged_ = !style_.PaintsLike(origin_.BaselineStyle());
    ++revision_;
    return true;
}

}  // namespace zamo

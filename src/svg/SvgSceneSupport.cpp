/*
 * Decides whether SVG markup is kept as a scene or is simple enough to be a path document, and
 * converts between the two forms. On the way in, markup is parsed, tested by TryToPathDocument,
 * written out in stored form and paired with an identity in JSON; ParseShapeScene later joins the
 * two again. TryToPathDocument only unwraps a path that is already there, while
 * TryFlattenToPathDocument rewrites a whole scene as one path or gives a reason why it can't.
 * BuildSceneMarkup goes the other way, from a path and its paints to scene markup. The functions
 * keep no state between calls.
 */
#include "svg/SvgSceneSupport.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "svg/RawSvg.h"
#include "svg/SvgFlatDocument.h"
#include "svg/SvgSceneIdentity.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg {

namespace SvgSceneSupport {

std::string SerializeIdentity(const SvgSceneDocument& scene) {
    return SvgSceneIdentity::ToJson(SvgSceneIdentity::Capture(scene));
}

// Returns nothing, with isScene false and no identity, for blank markup, a root without children
// or a lone plain path. Both outputs are cleared first, so an early return never leaves a caller's
// old values in them.
std::optional<std::string> BuildPayloadAndIdentity(std::string_view markup, bool& isScene,
                                                   std::optional<std::string>& identityJson) {
    isScene = false;
    identityJson.reset();
    if (SvgIsBlank(markup)) return std::nullopt;
    // The markup comes from a file or a shape library: SVG's initial stroke
    // width holds, and the stored form writes it out.
    const auto parsed = SvgSceneParser::Parse(markup, SvgMarkupOrigin::Foreign);
    if (parsed.Scene->Root->Children->empty()) return std::nullopt;
    std::shared_ptr<const SvgPathDocument> path;
    // Only the answer counts here; the path it hands out is dropped.
    if (SvgSceneAdapter::TryToPathDocument(*parsed.Scene, path)) return std::nullopt;
    isScene = true;
    std::string stored = SvgSceneWriter::WriteCore(*parsed.Scene);
    // The identity is captured from what is stored, so that it pairs with
    // the nodes the stored markup reads back as (the definitions block, for
    // one, comes back at the head of the root).
    identityJson = SerializeIdentity(*SvgSceneParser::Parse(stored).Scene);
    return stored;
}

// Unlike BuildPayloadAndIdentity, this takes the identity from the markup as given, without
// writing it out first, so the identity pairs with the nodes this same markup parses to.
std::optional<std::string> CaptureIdentityFromMarkup(std::string_view markup) {
    if (SvgIsBlank(markup)) return std::nullopt;
    return SerializeIdentity(*SvgSceneParser::Parse(markup).Scene);
}

// Missing markup is parsed as empty text. An identity that is absent, blank, JSON null or
// malformed leaves the plain parse as the result, without a diagnostic.
SvgSceneParseResult ParseShapeScene(std::optional<std::string_view> markup,
                                    std::optional<std::string_view> identityJson) {
    SvgSceneParseResult parsed = SvgSceneParser::Parse(markup.value_or(std::string_view()));
    if (!identityJson || SvgIsBlank(*identityJson)) return parsed;
    SvgSceneIdentityPayload payload;
    try {
        // Null is ruled out before FromJson sees the text; both calls sit in the try because
        // either may meet bad JSON.
        if (ParseJson(*identityJson).IsNull()) return parsed;
        payload = SvgSceneIdentity::FromJson(*identityJson);
    } catch (const JsonError&) {
        return parsed;
    }
    std::vector<std::string> messages;
    const SvgScenePtr restored = SvgSceneIdentity::Restore(parsed.Scene, &payload, &messages);
    // The same pointer back means the scene was left as parsed, so the result needs no rebuilding.
    if (restored == parsed.Scene) return parsed;
    SvgSceneParseResult result{restored, std::move(parsed.Diagnostics)};
    for (auto& m : messages) result.Diagnostics.push_back({"scene-identity", std::move(m)});
    return result;
}

bool IsStructuralScene(std::string_view markup) {
    if (SvgIsBlank(markup)) return false;
    const auto parsed = SvgSceneParser::Parse(markup);
    std::shared_ptr<const SvgPathDocument> path;
    return !parsed.Scene->Root->Children->empty() && !SvgSceneAdapter::TryToPathDocument(*parsed.Scene, path);
}

}  // namespace SvgSceneSupport

namespace SvgSceneAdapter {

// The node shares the caller's path rather than copying it. A null style means the default one; a
// null path throws.
SvgScenePtr FromPathDocument(const std::shared_ptr<const SvgPathDocument>& path, const SvgSceneStyle* style,
                             std::string name) {
    if (!path) throw ArgumentNullError("path");
    auto node = std::make_shared<SvgPathSceneNode>();
    node->Name = std::move(name);
    node->Path = path;
    node->Style = style ? *style : SvgSceneStyle::Default();
    auto root = std::make_shared<SvgGroupSceneNode>();
    root->Name = "Document";
    root->Children = MakeList(std::vector<SvgNodePtr>{node});
    auto scene = std::make_shared<SvgSceneDocument>();
    scene->ViewBox = path->ViewBox;
    scene->Width = path->Width;
    scene->Height = path->Height;
    scene->Root = root;
    return scene;
}

// Looks through at most one group: root, group, path succeeds, but root, group, group, path fails
// the kind test below. On failure path is null.
bool TryToPathDocument(const SvgSceneDocument& document, std::shared_ptr<const SvgPathDocument>& path) {
    path.reset();
    const auto& children = *document.Root->Children;
    if (children.size() != 1) return false;
    const SvgSceneNode* node = children[0].get();
    if (node->Kind() == SvgElementKind::Group) {
        // The group is dropped from the result, so its opacity, transform, visibility and style
        // must be neutral; a group at opacity 0.5 is refused.
        if (node->Children->size() != 1 || node->Opacity < 1 || !node->Transform.IsIdentity() || !node->Visible ||
            !node->Style.RendersLike(SvgSceneStyle::Default()))
            return false;
        node = (*node->Children)[0].get();
    }
    if (node->Kind() != SvgElementKind::Path || !node->Transform.IsIdentity() || node->Opacity < 1 || !node->Visible)
        return false;
    path = static_cast<const SvgPathSceneNode*>(node)->Path;
    return true;
}

namespace {

// The first match wins, so a clipped text is reported as text. Nothing returned means this node is
// no obstacle; its children are left to the caller's visit.
std::optional<std::string> UnrepresentableReason(const SvgSceneNode& n) {
    switch (n.Kind()) {
        case SvgElementKind::Text: return "it contains text";
        case SvgElementKind::Image: return "it contains a raster image";
        case SvgElementKind::Use: return "it contains a symbol instance";
        default: break;
    }
    if (n.ClipPathId) return "it uses a clip path";
    if (n.MaskId) return "it uses a mask";
    if (n.BlendMode != SvgBlendMode::Normal) return "it uses a blend mode";
    if (n.Isolated) return "it isolates a group of its objects";
    // Fading a group is not the same as fading its members: two overlapping shapes at 0.5 each
    // show through one another, whereas a group at 0.5 is composed first and faded as one.
    if (n.Opacity < 1 && n.Kind() == SvgElementKind::Group) return "it fades a group of its objects";
    if (!n.Visible || n.AuthoredHidden) return "it contains a hidden object";
    if (n.MarkerStartId || n.MarkerMidId || n.MarkerEndId) return "it uses an arrow marker";
    return std::nullopt;
}

bool BytesEqual(const ColorPtr& a, const ColorPtr& b) { return SameBytes(a, b); }

// Two missing styles agree, but a missing one never agrees with a present one. Numbers are
// compared exactly, so widths 1 and 1.001 differ.
bool StylesAgree(const std::shared_ptr<const SvgStyle>& a, const std::shared_ptr<const SvgStyle>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (!BytesEqual(a->Fill, b->Fill) || !BytesEqual(a->Stroke, b->Stroke)) return false;
    if (!(a->StrokeWidth == b->StrokeWidth) || a->LineCap != b->LineCap || a->LineJoin != b->LineJoin) return false;
    // Equal lengths must be established first, as the loop indexes both lists by the size of the
    // first. Order matters: dashes 5, 3 and 3, 5 disagree.
    if (a->DashArray->size() != b->DashArray->size()) return false;
    for (size_t i = 0; i < a->DashArray->size(); ++i)
        if (!((*a->DashArray)[i] == (*b->DashArray)[i])) return false;
    return true;
}

}  // namespace

// The resource and clip tables and the nodes are checked before the costlier round trip through
// markup. On success reason is empty; on failure path is null and reason is set.
bool TryFlattenToPathDocument(const SvgSceneDocument& document, std::shared_ptr<const SvgPathDocument>& path,
                              std::optional<std::string>& reason) {
    path.reset();
    reason.reset();
    if (!document.Resources->Empty()) {
        reason = "it uses a gradient or a pattern";
        return false;
    }
    if (!document.Clips->Empty()) {
        reason = "it uses a clip path or a mask";
        return false;
    }
    SvgSceneDocument::Visit(*document.Root, [&](const SvgSceneNode& n) {
        // Once a reason is found later nodes are no longer tested, so the first one visited is
        // reported.
        if (!reason) reason = UnrepresentableReason(n);
    });
    if (reason) return false;
    std::vector<std::string> messages;
    // The flattening itself is done by writing the scene as markup and reading it with the path
    // parser. A single message from that parser is enough to refuse the result.
    const auto flat = SvgDocumentParser::Parse(SvgSceneWriter::WriteCore(document), &messages);
    if (!messages.empty()) {
        reason = messages[0];
        return false;
    }
    const auto& subs = *flat->SubPaths;
    if (subs.empty()) {
        reason = "no path geometry could be produced from it";
        return false;
    }
    // Comparing each subpath with the first suffices, and the empty case has already returned, so
    // subs[0] exists.
    for (size_t i = 1; i < subs.size(); ++i)
        if (!StylesAgree(subs[0].Style, subs[i].Style)) {
            reason = "its parts are painted differently, and a flat path carries only one fill and one stroke";
            return false;
        }
    path = flat;
    return true;
}

}  // namespace SvgSceneAdapter

namespace SvgSceneMigration {

// A null fill or stroke becomes no paint, and so does a stroke whose width is zero or negative. A
// null path throws.
std::string BuildSceneMarkup(const std::shared_ptr<const SvgPathDocument>& path, const ColorPtr& fill,
                             const ColorPtr& stroke, float strokeWidth, float opacity) {
    if (!path) throw ArgumentNullError("path");
    SvgSceneStyle style = SvgSceneStyle::Default();
    style.Fill = fill ? SvgPaint::Solid(*fill) : SvgPaint::None();
    style.Stroke = !stroke || strokeWidth <= 0 ? SvgPaint::None() : SvgPaint::Solid(*stroke);
    style.StrokeWidth = strokeWidth;
    style = style.Normalized();
    SvgScenePtr scene = SvgSceneAdapter::FromPathDocument(path, &style, "Path");
    // An opacity of 1 or more leaves the node as built, and a negative one becomes 0: 1.5 changes
    // nothing, -0.2 gives 0.
    if (opacity < 1) {
        const float clamped = opacity < 0 ? 0.0f : opacity;
        std::vector<SvgNodePtr> children;
        // The cast relies on FromPathDocument having put just one path node under the root. The
        // change is made on copies, from the node up through the root to the document.
        for (const auto& c : *scene->Root->Children)
            children.push_back(
                With(static_cast<const SvgPathSceneNode&>(*c), [&](SvgPathSceneNode& n) { n.Opacity = clamped; }));
        auto copy = std::make_shared<SvgSceneDocument>(*scene);
        copy->Root = With(*scene->Root, [&](SvgGroupSceneNode& g) { g.Children = MakeList(std::move(children)); });
        scene = copy;
    }
    return SvgSceneWriter::WriteCore(*scene);
}

}  // namespace SvgSceneMigration

}  // namespace zamo::svg

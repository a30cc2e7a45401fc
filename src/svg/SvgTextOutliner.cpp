/*
 * Rebuilds a scene with text nodes replaced by paths along their glyph outlines, leaving the given
 * scene unchanged. ConvertNode walks down through the groups and copies a group only when
 * something below it changed, so untouched branches stay shared. ConvertTextNode has the runs laid
 * out, gathers the figures by paint and returns one path, a group of paths, or null to keep the
 * text node. Problems with fonts and runs go to the optional diagnostics list.
 */
#include "svg/SvgTextOutliner.h"

#include <algorithm>

#include "core/Errors.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgTextLayout.h"
#include "text/TextRenderer.h"

namespace zamo::svg::SvgTextOutliner {

namespace {

void Note(std::vector<std::string>* diagnostics, std::string line) {
    if (diagnostics) diagnostics->push_back(std::move(line));
}

// The fields a converted node keeps from its text node.
void CopyIdentity(const SvgSceneNode& from, SvgSceneNode& to) {
    to.NodeId = from.NodeId;
    to.Name = from.Name;
    to.SvgId = from.SvgId;
    to.Transform = from.Transform;
    to.Opacity = from.Opacity;
    to.Visible = from.Visible;
    to.AuthoredHidden = from.AuthoredHidden;
    to.Locked = from.Locked;
    to.ClipPathId = from.ClipPathId;
    to.MaskId = from.MaskId;
    to.BlendMode = from.BlendMode;
    to.Isolated = from.Isolated;
    to.Style = from.Style;
    to.CurrentColor = from.CurrentColor;
}

using Figures = std::vector<const std::vector<SvgPoint>*>;

// Returns null when no figure is left. A figure of four points whose last repeats the first
// becomes a closed triangle of three nodes; anything below three nodes encloses no area and is
// skipped.
std::shared_ptr<const SvgPathDocument> ToPath(const Figures& figures) {
    std::vector<SvgSubPath> subPaths;
    for (const auto* contour : figures) {
        std::vector<SvgPathNode> nodes;
        nodes.reserve(contour->size());
        for (const SvgPoint p : *contour) nodes.push_back(SvgPathNode::Corner(p.X, p.Y));
        // A closed subpath returns to its start by itself.
        if (nodes.size() > 1 && nodes.back().Point == nodes.front().Point) nodes.pop_back();
        if (nodes.size() < 3) continue;
        SvgSubPath sub;
        sub.Nodes = MakeList(std::move(nodes));
        sub.Closed = true;
        subPaths.push_back(std::move(sub));
    }
    if (subPaths.empty()) return nullptr;
    auto path = std::make_shared<SvgPathDocument>();
    path->SubPaths = MakeList(std::move(subPaths));
    return path;
}

SvgNodePtr ConvertTextNode(const SvgTextSceneNode& node, std::vector<std::string>* diagnostics) {
    // A node is converted whole or not at all, so a single textPath run keeps all its runs as
    // text. This is checked before any font work.
    for (const auto& run : *node.Runs)
        if (run.TextPath) {
            Note(diagnostics, "Text contains a textPath run; the node is left as text until the path is laid out.");
            return nullptr;
        }
    const text::TextRenderer* renderer = nullptr;
    // The shared renderer is made on first use, so a failure to make it can surface here; it is
    // noted and the node stays text.
    try {
        renderer = &SvgTextLayout::SharedRenderer();
    } catch (const InvalidOperationError& e) {
        Note(diagnostics, std::string("Text could not be outlined: ") + e.what());
        return nullptr;
    } catch (const ArgumentError& e) {
        Note(diagnostics, std::string("Text could not be outlined: ") + e.what());
        return nullptr;
    }
    std::vector<SvgSceneTextRunCommand> runs;
    for (const auto& run : *node.Runs) {
        if (!run.Text || run.Text->empty()) continue;
        runs.push_back(SvgSceneRenderer::TextRunLayout(node, run));
        try {
            if (const auto missing = SvgTextLayout::MissingFamily(*renderer, runs.back().FontFamily))
                Note(diagnostics,
                     "Text was outlined with a substituted font because '" + *missing + "' is not available");
        } catch (const ArgumentError&) {
            // No font at all: laying the run out below says so.
        }
    }
    std::vector<std::string> errors;
    const auto placed = SvgTextLayout::Lay(*renderer, node.X, node.Y, runs, &errors);
    for (const auto& e : errors) Note(diagnostics, "Text run could not be outlined: " + e);
    // Runs keep their own paint: runs that paint alike share one path.
    std::vector<const SvgTextRun*> sources;
    // RunIndex counts the runs given to the layout, which left out the empty ones, so the same
    // filter must be used here. For runs "A", "" and "B", index 1 has to find "B".
    for (const auto& run : *node.Runs)
        if (run.Text && !run.Text->empty()) sources.push_back(&run);
    // A list rather than a map, because the order of first use becomes the order of the children.
    // The figures are pointers into placed, which must stay alive and unchanged until ToPath has
    // copied their points.
    std::vector<std::pair<SvgSceneStyle, Figures>> byStyle;
    const auto add = [&](const SvgSceneStyle& style, const std::vector<SvgPoint>& figure) {
        // Runs painted red, blue, red end up as two entries: red with the figures of the first and
        // third run, then blue.
        auto it =
            std::find_if(byStyle.begin(), byStyle.end(), [&](const auto& s) { return s.first.RendersLike(style); });
        if (it == byStyle.end()) it = byStyle.insert(byStyle.end(), {style, {}});
        it->second.push_back(&figure);
    };
    for (const auto& p : placed) {
        const SvgTextRun& run = *sources[p.RunIndex];
        for (const auto& c : p.Contours) add(run.Style ? *run.Style : node.Style, c);
        // Decoration lines in the paint of the element that declared them.
        for (const auto& d : p.Decorations)
            if (d.Index < run.Decorations.size()) add(run.Decorations[d.Index].Style, d.Quad);
    }
    // With one paint that matches the node's own, a single path can take over the node's identity
    // and style. One differing paint still goes through the group below, where the child carries
    // it.
    if (byStyle.size() == 1 && byStyle.front().first.RendersLike(node.Style)) {
        const auto path = ToPath(byStyle.front().second);
        if (!path) return nullptr;
        auto converted = std::make_shared<SvgPathSceneNode>();
        CopyIdentity(node, *converted);
        converted->Path = path;
        return converted;
    }
    std::vector<SvgNodePtr> children;
    for (const auto& [style, group] : byStyle) {
        const auto path = ToPath(group);
        if (!path) continue;
        // The child gets paint only. Transform, opacity, clip and mask go on the group once
        // through CopyIdentity; set here as well, they would apply twice.
        auto child = std::make_shared<SvgPathSceneNode>();
        child->Name = node.Name;
        child->Style = style;
        child->CurrentColor = node.CurrentColor;
        child->Path = path;
        children.push_back(std::move(child));
    }
    if (children.empty()) return nullptr;
    auto converted = std::make_shared<SvgGroupSceneNode>();
    CopyIdentity(node, *converted);
    converted->Children = MakeList(std::move(children));
    return converted;
}

// Returns the same pointer when nothing was converted, and callers compare pointers to detect a
// change. Handing back an equal copy instead would make every ancestor be copied too.
SvgNodePtr ConvertNode(const SvgNodePtr& node, std::vector<std::string>* diagnostics) {
    if (const auto* text = dynamic_cast<const SvgTextSceneNode*>(node.get())) {
        const auto converted = ConvertTextNode(*text, diagnostics);
        return converted ? converted : node;
    }
    if (node->Kind() != SvgElementKind::Group || node->Children->empty()) return node;
    std::vector<SvgNodePtr> children;
    children.reserve(node->Children->size());
    bool changed = false;
    for (const auto& child : *node->Children) {
        children.push_back(ConvertNode(child, diagnostics));
        changed = changed || children.back() != child;
    }
    if (!changed) return node;
    auto copy = node->Clone();
    copy->Children = MakeList(std::move(children));
    return copy;
}

}  // namespace

// Gives back the given scene itself when no text was converted, so a caller can compare pointers
// to see whether anything changed.
SvgScenePtr ConvertTextToPaths(const SvgScenePtr& scene, std::vector<std::string>* diagnostics) {
    if (!scene) throw ArgumentNullError("scene");
    const auto root = ConvertNode(scene->Root, diagnostics);
    if (root == scene->Root) return scene;
    auto copy = std::make_shared<SvgSceneDocument>(*scene);
    // A changed group comes back as its clone with new children, so the unchecked cast relies on
    // the root being a group and on Clone keeping the node's type.
    copy->Root = std::static_pointer_cast<const SvgGroupSceneNode>(root);
    return copy;
}

}  // namespace zamo::svg::SvgTextOutliner

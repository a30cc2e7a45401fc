/*
 * Builds a render plan from a parsed SVG scene. Build records ids with CollectIds, lets WalkTree
 * turn the scene into a tree of render nodes, flattens that tree into draw items and filters the
 * notes gathered on the way. Matrices, opacity and styles pass down as WalkTree recurses; what a
 * use hands to its content lies on the instance stacks, whose pushes and pops must stay balanced.
 * Lookups by id need CollectIds first, and since the resolved paint maps move into the plan, a
 * builder serves one Build. Free functions beside it place a document in a rectangle, lay out text
 * runs, read references and invert matrices.
 */
#include "svg/SvgSceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "core/Errors.h"
#include "core/Numerics.h"
#include "svg/RawSvg.h"
#include "svg/SvgPatternPaint.h"
#include "svg/SvgSceneGeometry.h"
#include "svg/SvgSceneRendererDetail.h"
#include "svg/SvgTextLayout.h"
#include "svg/SvgTextOnPath.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg::SvgSceneRenderer {

using Detail::ItemList;
using Detail::PlanBuilder;

namespace {

// Alpha of every command of the item scaled by f.
SvgSceneDrawItem ScaleAlpha(SvgSceneDrawItem item, float f) {
    if (item.Fill) item.Fill->Alpha *= f;
    if (item.Stroke) item.Stroke->Alpha *= f;
    if (item.Text) {
        // The list of runs is shared with the leaf this item was copied from, so the runs are
        // copied, scaled and wrapped in a new list rather than changed in place.
        std::vector<SvgSceneTextRunCommand> runs(*item.Text->Runs);
        for (auto& run : runs) {
            run.Alpha *= f;
            run.StrokeAlpha *= f;
        }
        item.Text->Runs = MakeList(std::move(runs));
    }
    return item;
}

// Carries group settings down to the leaves. Opacities multiply, so 0.5 inside 0.5 gives 0.25,
// while for clip, mask and blend mode the innermost one set wins and outer ones only fill gaps.
// Items come out in drawing order.
void Flatten(const SvgRenderNodeList& nodes, SvgBlendMode blend, float opacity,
             const std::optional<SvgSceneClipCommand>& clip, const std::optional<SvgSceneMaskCommand>& mask,
             std::vector<SvgSceneDrawItem>& out) {
    for (const auto& node : *nodes) {
        if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(node.get())) {
            SvgSceneDrawItem item = opacity != 1 ? ScaleAlpha(leaf->Item, opacity) : leaf->Item;
            if (!item.Clip && clip) item.Clip = clip;
            if (!item.Mask && mask) item.Mask = mask;
            // Normal counts as not set here, so an item without a blend mode of its own takes the
            // one of the nearest group that has one.
            if (item.BlendMode == SvgBlendMode::Normal) item.BlendMode = blend;
            out.push_back(std::move(item));
        } else if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(node.get())) {
            Flatten(group->Children, group->BlendMode != SvgBlendMode::Normal ? group->BlendMode : blend,
                    opacity * group->Opacity, group->Clip ? group->Clip : clip, group->Mask ? group->Mask : mask, out);
        }
    }
}

// A fixed set of six ASCII characters: unlike std::isspace it does not depend on the locale and
// takes negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

namespace Detail {

PlanBuilder::PlanBuilder(const SvgSceneDocument& doc, SvgRenderContext context)
    : document(doc),
      patterns(SvgPatternResolver::ResolveAll(&doc)),
      markers(SvgPatternResolver::ResolveAllMarkers(&doc)),
      context_(std::move(context)) {
    // In the body: the loop list is a member declared after the maps.
    gradients = SvgGradientResolver::ResolveAll(&doc, &gradientLoops_);
}

// Has to run while the maps are still in the builder, as it reads `patterns`. A gradient listed in
// several loops is noted once.
void PlanBuilder::NoteCycles() {
    std::set<std::string> noted;
    for (const auto& id : gradientLoops_)
        if (noted.insert(id).second) cycleNotes_.push_back(id + " (gradient reference cycle)");
    // A pattern's content drawn with a paint that leads back to the pattern
    // would draw itself; content paints are never followed into patterns,
    // so the loop is only noted.
    std::map<std::string, std::set<std::string>> uses;
    // Maps each pattern to the ids its content paints with. Gradient ids land here too, but have
    // no entry of their own, so the search below ends at them.
    for (const auto& [id, pattern] : patterns) {
        auto& used = uses[id];
        for (const auto& node : *pattern.Content)
            SvgSceneDocument::Visit(*node, [&](const SvgSceneNode& n) {
                for (const SvgPaint* paint : {&n.Style.Fill, &n.Style.Stroke})
                    if (paint->IsResourceBacked() && paint->ResourceId) used.insert(*paint->ResourceId);
            });
    }
    for (const auto& [id, pattern] : patterns) {
        std::set<std::string> seen;
        // Searches from what the pattern uses for a way back to it. If p1 uses p2 and p2 uses p1,
        // the stack starts with p2, which pushes p1, and p1 is the id itself. A pattern that
        // merely leads into a loop of others is not noted; `seen` ends its search.
        std::vector<std::string> stack(uses[id].begin(), uses[id].end());
        bool loops = false;
        while (!stack.empty() && !loops) {
            const std::string next = stack.back();
            stack.pop_back();
            if (next == id) loops = true;
            if (!seen.insert(next).second) continue;
            const auto it = uses.find(next);
            if (it != uses.end()) stack.insert(stack.end(), it->second.begin(), it->second.end());
        }
        if (loops) cycleNotes_.push_back(id + " (pattern reference cycle)");
    }
}

// The first message under a key is kept and later ones are dropped, so an element drawn many times
// is noted once. Build reads a message's first word as an id, which matters when wording a new
// one.
void PlanBuilder::Report(const std::string& key, const std::string& message) {
    if (reportedKeys_.insert(key).second) unsupported_.push_back(message);
}

const SvgSceneNode* PlanBuilder::FindById(const std::string& id) const {
    const auto it = idNodes_.find(id);
    return it == idNodes_.end() ? nullptr : it->second;
}

void PlanBuilder::CollectIds(const SvgSceneNode& root, const SvgMatrix& placement) {
    // Iterative pre-order: the first node of an id is the one uses find,
    // the last one's matrix is the one text paths follow.
    std::vector<std::pair<const SvgSceneNode*, SvgMatrix>> stack{{&root, placement}};
    while (!stack.empty()) {
        // The pair is copied out, since pop_back destroys the element it came from.
        auto [node, matrix] = stack.back();
        stack.pop_back();
        const SvgMatrix local = matrix * node->Transform;
        if (node->SvgId && !node->SvgId->empty()) {
            idTransforms_[*node->SvgId] = local;
            idNodes_.emplace(*node->SvgId, node);
        }
        const auto& children = *node->Children;
        // Pushed last to first, so that the first child is popped first and nodes are met in
        // document order. Testing before the decrement keeps the unsigned index right for a node
        // without children.
        for (size_t i = children.size(); i-- > 0;) stack.emplace_back(children[i].get(), local);
    }
}

// The ids must be collected before the walk, because uses, text paths and filter images look them
// up. The placement is the root's parent matrix, so the geometry comes out in the layer's
// coordinates.
SvgRenderPlanPtr PlanBuilder::Build(const SvgMatrix& placement) {
    CollectIds(*document.Root, placement);
    const SvgRenderNodeList nodes = WalkTree(*document.Root, 1, placement);
    std::vector<SvgSceneDrawItem> items;
    Flatten(nodes, SvgBlendMode::Normal, 1, std::nullopt, std::nullopt, items);
    std::vector<std::string> kept;
    for (const auto& message : unsupported_) {
        const size_t space = message.find(' ');
        // The first word is taken as an id: "p1 (unresolved use reference)" gives "p1". A use with
        // an empty reference leaves a message that starts with a space; it is then compared whole
        // instead of as an empty key.
        const std::string key = space == std::string::npos || space == 0 ? message : message.substr(0, space);
        const auto g = gradients.find(key);
        const auto p = patterns.find(key);
        const auto m = markers.find(key);
        const bool resolved = (g != gradients.end() && g->second.IsUsable()) ||
                              (p != patterns.end() && p->second.IsUsable()) ||
                              (m != markers.end() && m->second.IsUsable());
        // A note about an id is dropped when that id turned out to be a usable gradient, pattern
        // or marker.
        if (!resolved) kept.push_back(message);
    }
    // Cycle notes are added after the filter. They begin with the id of a gradient or pattern,
    // which may well be usable, and would be dropped there.
    NoteCycles();
    kept.insert(kept.end(), cycleNotes_.begin(), cycleNotes_.end());
    auto plan = std::make_shared<SvgSceneRenderPlan>();
    plan->Items = MakeList(std::move(items));
    plan->UnsupportedPaints = MakeList(std::move(kept));
    // The maps are moved from here on, so whatever reads them has to come before; the builder's
    // own are then spent.
    plan->Gradients = std::make_shared<const SvgGradientMap>(std::move(gradients));
    plan->Nodes = nodes;
    plan->Patterns = std::make_shared<const SvgPatternMap>(std::move(patterns));
    plan->Markers = std::make_shared<const SvgMarkerMap>(std::move(markers));
    return plan;
}

namespace {

// What a group's content covers in layer pixels and in the group's user
// units, for the group's filter.
Detail::FilterBounds GroupBounds(const SvgSceneNode& group, const SvgMatrix& parent) {
    Detail::FilterBounds b;
    // Measuring walks the whole group, so it is done only where a filter will use the result.
    // Other groups get empty bounds.
    if (!group.ExtraAttributes || !group.ExtraAttributes->Find("filter")) return b;
    const auto include = [](SvgBoundsBuilder& into, const SvgBounds& bounds) {
        // Bounds of all zeros stand for no geometry. Including them would stretch the box to the
        // origin.
        if (bounds == SvgBounds{}) return;
        into.Include({bounds.MinX, bounds.MinY});
        into.Include({bounds.MaxX, bounds.MaxY});
    };
    include(b.Layer, SvgSceneGeometry::GetBounds(group, parent));
    // Passing the inverse of the group's own transform as its parent cancels that transform: with
    // a scale of 2 the parent is 0.5 and the product 1, which leaves the group's user units. A
    // transform that cannot be inverted leaves the user box empty.
    if (SvgMatrix own; TryInvert(group.Transform, own)) include(b.User, SvgSceneGeometry::GetBounds(group, own));
    return b;
}

// The geometry drawn by a list of render nodes, in layer pixels and carried
// back to user units by `toUser`.
void IncludeDrawn(const SvgRenderNodeList& nodes, Detail::FilterBounds& bounds, const SvgMatrix& toUser) {
    // Groups are followed down to their leaves without regard to their clips or masks, so the
    // bounds cover what is drawn before any cut.
    for (const auto& node : *nodes) {
        if (const auto* leaf = dynamic_cast<const SvgSceneLeafRenderNode*>(node.get())) {
            Detail::IncludeGeometry(leaf->Item, bounds.Layer);
            Detail::IncludeGeometry(leaf->Item, bounds.User, toUser);
        } else if (const auto* group = dynamic_cast<const SvgSceneGroupRenderNode*>(node.get())) {
            IncludeDrawn(group->Children, bounds, toUser);
        }
    }
}

}  // namespace

// Works out what a node inside an instance has in force, for itself and for its content. A
// property marked in InheritedStyle comes from the top of the stack, others from the node. The
// stack must not be empty. The font fields are pointers into scene nodes, not copies, so those
// nodes must live as long as the result is used.
PlanBuilder::InstanceInherited PlanBuilder::InheritedInInstance(const SvgSceneNode& node) const {
    namespace P = SvgStyleProperty;
    namespace C = SvgColorPaint;
    const InstanceInherited& parent = instanceInherited_.back();
    InstanceInherited own{
        node.InheritedStyle & P::Color ? parent.Color : node.CurrentColor, 0,
        node.InheritedStyle & P::FontSize ? parent.FontSize : node.EmSize,
        node.OwnVisibility == SvgVisibility::Inherit ? parent.Hidden : node.OwnVisibility == SvgVisibility::Hidden};
    // A text's own font is in its fields; a group's or use's in its face.
    const auto* text = node.Kind() == SvgElementKind::Text ? static_cast<const SvgTextSceneNode*>(&node) : nullptr;
    const SvgFontFace& face = node.FaceOrDefault();
    own.FontFamily = node.InheritedStyle & P::FontFamily ? parent.FontFamily : text ? &text->FontFamily : &face.Family;
    own.FontWeight = node.InheritedStyle & P::FontWeight ? parent.FontWeight : text ? &text->FontWeight : &face.Weight;
    own.FontStyle = node.InheritedStyle & P::FontStyle ? parent.FontStyle : text ? &text->FontStyle : &face.Style;
    // An inherited paint names currentColor where the parent's does.
    own.Paints |= (node.InheritedStyle & P::Fill ? parent.Paints : node.ColorPaints) & C::Fill;
    // Fill and stroke are masked separately, so a node may take one from its parent and set the
    // other itself.
    own.Paints |= (node.InheritedStyle & P::Stroke ? parent.Paints : node.ColorPaints) & C::Stroke;
    return own;
}

// Puts the colour in force at the instance into the paints that name currentColor; the others keep
// what they have.
SvgSceneStyle PlanBuilder::WithColor(const SvgSceneStyle& style, const InstanceInherited& color) {
    if (!color.Paints) return style;
    // Without any known colour, currentColor is opaque black.
    const Rgba c = color.Color ? *color.Color : Rgba{0, 0, 0, 255};
    SvgSceneStyle s = style;
    const auto take = [&](SvgPaint& paint) {
        // A paint that refers to a gradient or pattern keeps its reference and only has its
        // fallback colour set. A plain paint is replaced whole.
        if (paint.IsResourceBacked()) {
            paint.Color = MakeColor(c[0], c[1], c[2], c[3]);
            paint.FallbackCurrentColor = false;
        } else {
            paint = SvgPaint::Solid(c);
        }
    };
    if (color.Paints & SvgColorPaint::Fill) take(s.Fill);
    if (color.Paints & SvgColorPaint::Stroke) take(s.Stroke);
    return s;
}

SvgRenderNodeList PlanBuilder::WalkTree(const SvgSceneNode& node, float inherited, const SvgMatrix& parent) {
    // Hidden by display:none in the file draws nothing, as in any browser.
    // What a use draws sits in hidden definitions (defs, symbols), so
    // inside an instance only display:none and the visibility the content
    // has there (its own, else the use's) hide.
    const bool instance = !instanceChain_.empty();
    if (node.AuthoredHidden || (!node.Visible && !instance)) return EmptyList<SvgRenderNodePtr>();
    // The count rises only inside instances, as the test for one comes first. Uses of uses
    // multiply: five levels of ten each reach 100000 nodes. Once the budget is spent the flag
    // stays set for the rest of the build, so what remains is cut off at once.
    if (instance && (overBudget_ || ++emitted_ > ItemBudget)) {
        overBudget_ = true;
        Report("use-budget", "use (expansion exceeds the budget)");
        return EmptyList<SvgRenderNodePtr>();
    }
    const SvgMatrix world = parent * node.Transform;
    const InstanceInherited passed = instance ? InheritedInInstance(node) : OwnInherited(node);
    // Visibility hides shapes; a group or use passes it on to content that
    // may show again.
    if (passed.Hidden && !node.CanHaveChildren() && node.Kind() != SvgElementKind::Use)
        return EmptyList<SvgRenderNodePtr>();
    // Outside an instance the node's stored style is used as it is. Inside one, inherited
    // properties are taken again from the use's side, and the colour goes in last, over the paints
    // that result.
    const SvgSceneStyle style =
        instance ? WithColor(InheritInInstance(node, instanceStyles_.back(), instanceContexts_.back()), passed)
                 : node.Style;
    // Each step takes the clip of the one before: the node's own, then the mask's region, then for
    // a use the viewport of its target.
    const ClipResult ownClip = ResolveClip(node.ClipPathId, world, node);
    auto mask = ResolveMask(node.MaskId, world, node);
    // A mask shows nothing beyond its region: the region clips the node too.
    ClipResult clip = MaskRegion(node.MaskId, world, node, ownClip);
    const auto* use = dynamic_cast<const SvgUseSceneNode*>(&node);
    if (use) clip = SymbolClip(*use, world, clip);
    // A clip that hides everything has no shape to carry, but still needs a group node to hold its
    // flag.
    const bool clipped = clip.Clip.has_value() || clip.ClipsAll;
    const float own = MathClamp(node.Opacity, 0.0f, 1.0f);

    // A use draws like a group holding its target.
    if (node.Kind() == SvgElementKind::Group || use) {
        std::vector<SvgRenderNodePtr> children;
        Detail::FilterBounds bounds;
        if (use) {
            // The content of a use inherits from the use, not from where it is defined. The four
            // stacks are popped right after the walk and before the early return, so no path
            // leaves them uneven.
            instanceStyles_.push_back(style);
            instanceContexts_.push_back(style);
            instanceInherited_.push_back(passed);
            instancePlaces_.push_back(UsePlace(*use, world));
            const auto content = WalkInstance(*use, inherited, world);
            instanceStyles_.pop_back();
            instanceContexts_.pop_back();
            instanceInherited_.pop_back();
            instancePlaces_.pop_back();
            if (content->empty()) return content;
            children.assign(content->begin(), content->end());
            // A use is measured by the nodes its content produced, as the scene geometry of the
            // use itself is not what draws. Those nodes are in layer pixels, hence the inverse of
            // `world`.
            if (SvgMatrix toUser;
                node.ExtraAttributes && node.ExtraAttributes->Find("filter") && TryInvert(world, toUser))
                IncludeDrawn(content, bounds, toUser);
        } else {
            // A group inside an instance changes what its children inherit, but not the context
            // stack: that goes on describing the use that drew them.
            if (instance) {
                instanceStyles_.push_back(style);
                instanceInherited_.push_back(passed);
            }
            for (const auto& child : *node.Children) {
                const auto sub = WalkTree(*child, inherited, world);
                children.insert(children.end(), sub->begin(), sub->end());
            }
            if (instance) {
                instanceStyles_.pop_back();
                instanceInherited_.pop_back();
            }
            bounds = GroupBounds(node, parent);
        }
        // A filter runs over what the content drew.
        auto filter = ResolveFilterCommand(node, bounds, world);
        // A group node is made only where the children must be treated as one. Otherwise they are
        // handed up and join the parent's list directly.
        if (node.IsIsolating() || clipped || filter) {
            return MakeList(std::vector<SvgRenderNodePtr>{std::make_shared<const SvgSceneGroupRenderNode>(
                MakeList(std::move(children)), own, node.BlendMode, clip.Clip, std::move(mask), clip.ClipsAll,
                std::move(filter))});
        }
        return MakeList(std::move(children));
    }

    // An image is wrapped whenever it draws anything. WalkImage takes no opacity, so both the
    // node's own and the inherited one go on the group.
    if (const auto* image = dynamic_cast<const SvgImageSceneNode*>(&node)) {
        const auto content = WalkImage(*image, world);
        if (content->empty()) return content;
        return MakeList(std::vector<SvgRenderNodePtr>{std::make_shared<const SvgSceneGroupRenderNode>(
            content, own * inherited, node.BlendMode, clip.Clip, std::move(mask), clip.ClipsAll)});
    }

    // A filter runs before the element's opacity applies.
    const bool filtered = node.ExtraAttributes && node.ExtraAttributes->Find("filter");
    const bool wrapped =
        node.Isolated || clipped || mask.has_value() || node.BlendMode != SvgBlendMode::Normal || filtered;
    // The node's opacity is applied once, either on the leaves or on the group. With an opacity of
    // 0.5 and nothing inherited, unwrapped leaves get 0.5; wrapped ones get 1 and their group 0.5.
    // Using both would give 0.25.
    const float e = wrapped ? inherited : own * inherited;
    ItemList items;
    if (node.HasEditableGeometry()) {
        EmitGeometry(node, style, items, e, world);
    } else if (const auto* text = dynamic_cast<const SvgTextSceneNode*>(&node)) {
        EmitText(*text, style, instance ? &passed : nullptr, items, e, world);
    }
    if (items.empty()) return EmptyList<SvgRenderNodePtr>();
    std::vector<SvgRenderNodePtr> leaves;
    leaves.reserve(items.size());
    for (auto& item : items) leaves.push_back(std::make_shared<const SvgSceneLeafRenderNode>(std::move(item)));
    if (!wrapped) return MakeList(std::move(leaves));
    return MakeList(std::vector<SvgRenderNodePtr>{std::make_shared<const SvgSceneGroupRenderNode>(
        MakeList(std::move(leaves)), own, node.BlendMode, clip.Clip, std::move(mask), clip.ClipsAll)});
}

// Gathers the runs of a text into one draw item. Paints are looked up run by run, but pattern
// tiles wait until all runs are known, because they depend on the box of the whole text.
// `instance` is null outside a use.
void PlanBuilder::EmitText(const SvgTextSceneNode& node, const SvgSceneStyle& textStyle,
                           const InstanceInherited* instance, ItemList& items, float e, const SvgMatrix& world) {
    const float s = StrokeScale(world);
    std::vector<SvgSceneTextRunCommand> runs;
    // Each run's fill and stroke patterns, laid out once the runs are.
    std::vector<std::array<const SvgPatternPaint*, 2>> runPatterns;
    for (const auto& run : *node.Runs) {
        if (!run.Text || run.Text->empty()) continue;
        std::optional<SvgSceneTextPathPlacement> placement;
        if (run.TextPath) {
            placement = BuildPathPlacement(node, run, world);
            if (!placement) continue;
        }
        // Context paints keep their own way through a use.
        const bool own = node.ContextPaints == 0 && (!run.Style || *run.Style == node.Style);
        // A run styled like its node takes the style WalkTree worked out, so that what a use
        // passes down reaches it; a run with a different style keeps its own.
        const SvgSceneStyle& style = own ? textStyle : run.Style ? *run.Style : node.Style;
        const SvgPaint paint = ResolvePaint(style.Fill, node);
        std::optional<SvgGradientPaint> gradient;
        const SvgPatternPaint* pattern = nullptr;
        if (paint.IsResourceBacked() && paint.ResourceId) {
            // The gradient is copied into the command, while the pattern is only pointed to in the
            // map. That pointer is used up before this method returns, and the map is not moved
            // until the walk is over.
            if (const auto g = gradients.find(*paint.ResourceId); g != gradients.end()) gradient = g->second;
            if (const auto p = patterns.find(*paint.ResourceId); p != patterns.end()) pattern = &p->second;
        }
        // A run that follows a path is left out when its fill is a gradient or pattern.
        if (placement && (gradient || pattern)) continue;
        SvgSceneTextRunCommand cmd = TextRunLayout(node, run);
        if (instance) {
            // TextRunLayout filled the gaps from the node's fields. Inside an instance the values
            // in force there replace them, except where the run sets its own.
            if (!run.FontSize) cmd.FontSize = instance->FontSize;
            if (!run.FontFamily && instance->FontFamily) cmd.FontFamily = *instance->FontFamily;
            if (!run.FontWeight && instance->FontWeight) cmd.FontWeight = *instance->FontWeight;
            if (!run.FontStyle && instance->FontStyle) cmd.FontStyle = *instance->FontStyle;
        }
        cmd.Paint = paint;
        // Opacities multiply: a fill opacity of 0.5 under an `e` of 0.5 draws at 0.25.
        cmd.Alpha = MathClamp(style.FillOpacity, 0.0f, 1.0f) * e;
        cmd.StrokePaint = style.Stroke;
        cmd.StrokeWidth = s * style.StrokeWidth;
        cmd.StrokeAlpha = MathClamp(style.StrokeOpacity, 0.0f, 1.0f) * e;
        cmd.Gradient = gradient;
        cmd.PathPlacement = placement;
        const SvgPatternPaint* strokePattern = nullptr;
        if (const SvgPaint stroke = ResolvePaint(style.Stroke, node); stroke.IsResourceBacked() && stroke.ResourceId) {
            if (const auto g = gradients.find(*stroke.ResourceId); g != gradients.end()) cmd.StrokeGradient = g->second;
            if (const auto p = patterns.find(*stroke.ResourceId); p != patterns.end()) strokePattern = &p->second;
        }
        // Pushed together with the run below and after the last `continue`, so entry i here stays
        // the partner of run i.
        runPatterns.push_back({pattern, strokePattern});
        // TextRunLayout has already added the decorations with their lines alone. Without
        // clearing, each would be there twice.
        cmd.Decorations.clear();
        for (const auto& d : run.Decorations)
            cmd.Decorations.push_back({d.Lines, ResolvePaint(d.Style.Fill, node),
                                       MathClamp(d.Style.FillOpacity, 0.0f, 1.0f) * e,
                                       ResolvePaint(d.Style.Stroke, node), s * d.Style.StrokeWidth,
                                       MathClamp(d.Style.StrokeOpacity, 0.0f, 1.0f) * e});
        runs.push_back(std::move(cmd));
    }
    if (runs.empty()) return;
    // The text's box, which its filter and its paint servers in bounding-box
    // units span, laid out once when one of them asks.
    const bool filtered = node.ExtraAttributes && node.ExtraAttributes->Find("filter");
    const bool patterned =
        std::any_of(runPatterns.begin(), runPatterns.end(), [](const auto& p) { return p[0] || p[1]; });
    const bool graded =
        std::any_of(runs.begin(), runs.end(), [](const auto& r) { return r.Gradient || r.StrokeGradient; });
    // Measuring lays out the text, so it is done only on demand, and it has to happen before the
    // runs are moved into the item.
    const SvgBoundsBuilder lineBox =
        filtered || patterned || graded ? TextLineBox(node.X, node.Y, runs) : SvgBoundsBuilder{};
    if (patterned) {
        const SvgBounds box = lineBox.Result();
        for (size_t i = 0; i < runs.size(); ++i) {
            if (const SvgPatternPaint* fill = runPatterns[i][0]) runs[i].Pattern = PlanTile(*fill, world, box);
            if (const SvgPatternPaint* stroke = runPatterns[i][1])
                runs[i].StrokePattern = PlanTile(*stroke, world, box);
        }
    }
    SvgSceneDrawItem item;
    // The runs, the paint box and the pattern box are in the text's user units; `world` travels
    // with the command.
    item.Text = SvgSceneTextCommand{node.X, node.Y, MakeList(std::move(runs)), node.TextAnchor, world};
    if (graded && lineBox.Found) item.Text->PaintBox = lineBox.Result();
    if (filtered) {
        // A filter's bounding box is the text's.
        Detail::FilterBounds bounds;
        // All four corners are mapped, since after a turn any of them may be the outermost. A text
        // without ink leaves both boxes empty.
        if (lineBox.Found) {
            bounds.User = lineBox;
            for (const SvgPoint corner : {SvgPoint{lineBox.MinX, lineBox.MinY}, SvgPoint{lineBox.MaxX, lineBox.MinY},
                                          SvgPoint{lineBox.MaxX, lineBox.MaxY}, SvgPoint{lineBox.MinX, lineBox.MaxY}})
                bounds.Layer.Include(world.Apply(corner));
        }
        if (auto filter = ResolveFilterCommand(node, bounds, world)) item.Filter = std::move(filter);
    }
    items.push_back(std::move(item));
}

// Returns the box of the laid-out runs in user units. Across, it spans the ink; down, it reaches
// at least the font's ascent and descent, so a line of low letters is as tall as one of capitals.
// Runs without ink, such as spaces, add nothing.
SvgBoundsBuilder TextLineBox(float x, float y, std::span<const SvgSceneTextRunCommand> runs) {
    const auto& renderer = SvgTextLayout::SharedRenderer();
    SvgBoundsBuilder box;
    for (const auto& placed : SvgTextLayout::Lay(renderer, x, y, runs)) {
        SvgBoundsBuilder ink;
        for (const auto& c : placed.Contours)
            for (const SvgPoint p : c) ink.Include(p);
        if (!ink.Found) continue;
        const auto& run = runs[placed.RunIndex];
        // Metrics are asked for at a size held between 1 and 4096 and scaled back by k. A font
        // size of 0.5 is measured at 1 with k = 0.5, so an ascent of 0.9 counts as 0.45. Within
        // the range k is 1.
        const float size = std::clamp(run.FontSize, 1.0f, 4096.0f);
        const auto metrics =
            renderer.DecorationMetrics(SvgTextLayout::ResolveFamily(renderer, run.FontFamily),
                                       SvgTextLayout::ResolveFontStyle(run.FontWeight, run.FontStyle), size);
        const float k = run.FontSize / size;
        const float baseline = run.Y.value_or(y);
        // y grows downwards: with the baseline at 100, an ascent of 15 and ink from 90, the top is
        // min(90, 85) = 85.
        box.Include({ink.MinX, std::min(ink.MinY, baseline - metrics.Ascent * k)});
        box.Include({ink.MaxX, std::max(ink.MaxY, baseline + metrics.Descent * k)});
    }
    return box;
}

// Finds the line a run follows, in the text's own user units. Any failure gives nullopt, and
// EmitText then leaves the run out. Only text anchored at its start and not running right to left
// is placed.
std::optional<SvgSceneTextPathPlacement> PlanBuilder::BuildPathPlacement(const SvgTextSceneNode& node,
                                                                         const SvgTextRun& run,
                                                                         const SvgMatrix& world) {
    if (node.TextAnchor != SvgTextAnchor::Start || node.Direction == SvgWritingDirection::RightToLeft)
        return std::nullopt;
    if (!run.TextPath) return std::nullopt;
    std::string id;
    if (!TryReferenceId(run.TextPath->Reference, id)) return std::nullopt;
    const auto transform = idTransforms_.find(id);
    if (transform == idTransforms_.end()) return std::nullopt;
    const SvgSceneNode* target = FindById(id);
    if (!target) return std::nullopt;
    SvgMatrix inverse;
    if (!TryInvert(world, inverse)) return std::nullopt;
    // The id transform already includes the target's own transform.
    const auto lines = Tessellate(*target, transform->second);
    // The first contour is the one followed, and it needs two points to have a direction.
    if (lines.empty() || lines.front().Points.size() < 2) return std::nullopt;
    std::vector<SvgPoint> points;
    points.reserve(lines.front().Points.size());
    // The points were tessellated in layer coordinates, and the text's matrix will be applied to
    // them again when drawn, so it is taken out here. With the path moved by 10 and the text by 4,
    // the point 0 becomes 10, then 6, and is drawn at 10.
    for (const SvgPoint p : lines.front().Points) points.push_back(inverse.Apply(p));
    return SvgSceneTextPathPlacement{MakeList(std::move(points)), run.TextPath->StartOffset,
                                     run.TextPath->StartOffsetIsPercent, run.TextPath->Method, run.TextPath->Spacing};
}

// Draws the target of a use by walking it once more under the use's matrix. The caller has already
// pushed the style stacks; this method keeps the chain of ids, which also tells WalkTree that it
// is inside an instance.
SvgRenderNodeList PlanBuilder::WalkInstance(const SvgUseSceneNode& use, float inherited, const SvgMatrix& world) {
    const std::string& id = use.ReferenceId;
    const SvgSceneNode* target = id.empty() ? nullptr : FindById(id);
    if (!target) {
        Report(id, id + " (unresolved use reference)");
        return EmptyList<SvgRenderNodePtr>();
    }
    // The first test finds a target that leads back to itself before anything of it is drawn; the
    // second catches an id that is already being expanded further up.
    if (RefersToItself(id) || std::find(instanceChain_.begin(), instanceChain_.end(), id) != instanceChain_.end()) {
        Report("cycle:" + id, id + " (use reference cycle)");
        return EmptyList<SvgRenderNodePtr>();
    }
    // A chain of 32 may still grow by one, so at most 33 ids are open at a time through this
    // method.
    if (instanceChain_.size() > 32) {
        Report("use-depth", "use (nesting is too deep or contains a cycle)");
        return EmptyList<SvgRenderNodePtr>();
    }
    instanceChain_.push_back(id);
    // `resized` owns the altered copy and has to live until the walk of it is done.
    const auto resized = ResizedViewport(*target, use);
    // Read from right to left: the symbol's view box is fitted first, then the use's x and y shift
    // it, then the use's matrix applies.
    auto content = WalkTree(resized ? *resized : *target, inherited,
                            world * SvgMatrix::Translation(use.X, use.Y) * SymbolViewport(*target, use));
    instanceChain_.pop_back();
    return content;
}

// Gives a copy of a nested svg in the size the use asks for, or null when the target has no
// viewport or the use names no size; the target is then drawn unchanged. The scene itself is not
// touched.
std::shared_ptr<const SvgGroupSceneNode> PlanBuilder::ResizedViewport(const SvgSceneNode& target,
                                                                      const SvgUseSceneNode& use) const {
    const auto* group = dynamic_cast<const SvgGroupSceneNode*>(&target);
    if (!group || !group->Viewport || (!use.Width && !use.Height)) return nullptr;
    const auto& v = *group->Viewport;
    const float w = use.Width.value_or(v.Width), h = use.Height.value_or(v.Height);
    return With(*group, [&](SvgGroupSceneNode& copy) {
        // The viewport's cut is the use's (SymbolClip); the element's own
        // clip path stays.
        copy.ClipPathId = v.OwnClipPathId;
        // A size of zero or less hides the copy. WalkTree honours AuthoredHidden inside instances
        // too.
        if (!(w > 0 && h > 0)) {
            copy.AuthoredHidden = true;
            return;
        }
        const SvgMatrix fit = v.Box ? SvgPatternResolver::FitViewBox(*v.Box, w, h,
                                                                     v.PreserveAspectRatio.empty()
                                                                         ? std::string_view("xMidYMid")
                                                                         : std::string_view(v.PreserveAspectRatio))
                                    : SvgMatrix::Identity();
        // Replaces the transform fitted to the old size. A view box of 0 0 10 10 in a use of 40 by
        // 40 gets a scale of 4; without a view box the content is not scaled and the size matters
        // only to the clip.
        copy.Transform = v.Own * SvgMatrix::Translation(v.X, v.Y) * fit;
    });
}

// Follows uses from the element with this id and tells whether one leads back to it. If a holds a
// use of b and b a use of a, the search from a visits b and finds a. `reached` ends the search in
// loops that do not pass through the id. Answers are kept, since the same target may be drawn many
// times.
bool PlanBuilder::RefersToItself(const std::string& id) {
    if (const auto known = selfReferring_.find(id); known != selfReferring_.end()) return known->second;
    // Each element reached through a use is searched once.
    std::set<std::string> reached{id};
    std::vector<std::string> pending{id};
    bool found = false;
    while (!found && !pending.empty()) {
        const SvgSceneNode* node = FindById(pending.back());
        pending.pop_back();
        if (!node) continue;
        SvgSceneDocument::Visit(*node, [&](const SvgSceneNode& n) {
            const auto* use = dynamic_cast<const SvgUseSceneNode*>(&n);
            if (!use || use->ReferenceId.empty()) return;
            if (use->ReferenceId == id) found = true;
            if (reached.insert(use->ReferenceId).second) pending.push_back(use->ReferenceId);
        });
    }
    selfReferring_.emplace(id, found);
    return found;
}

SvgScenePaintPlace PlanBuilder::UsePlace(const SvgUseSceneNode& use, const SvgMatrix& world) const {
    SvgScenePaintPlace place{world, EmptyList<SvgPointList>()};
    const SvgSceneNode* target = use.ReferenceId.empty() ? nullptr : FindById(use.ReferenceId);
    if (!target) return place;
    // Measured with the same matrices as WalkInstance draws with, but without `world`, so the box
    // lies along the use's own axes. Quad then receives `world`, which lets the box turn with the
    // use. A missing or empty target leaves the list empty.
    const SvgBounds b =
        SvgSceneGeometry::GetBoundingBox(*target, SvgMatrix::Translation(use.X, use.Y) * SymbolViewport(*target, use));
    if (b == SvgBounds{}) return place;
    place.Box = MakeList(std::vector<SvgPointList>{Detail::Quad(world, b.MinX, b.MinY, b.MaxX, b.MaxY)});
    return place;
}

ClipResult PlanBuilder::SymbolClip(const SvgUseSceneNode& use, const SvgMatrix& world, const ClipResult& clip) const {
    // What a symbol or a nested svg draws beyond its viewport is hidden,
    // unless its overflow is visible.
    const SvgSceneNode* target = use.ReferenceId.empty() ? nullptr : FindById(use.ReferenceId);
    const auto* group = dynamic_cast<const SvgGroupSceneNode*>(target);
    // A null target ends here as well, since dynamic_cast of null is null. Where all is clipped
    // already, another clip would change nothing.
    if (!group || clip.ClipsAll) return clip;
    SvgMatrix m = world * SvgMatrix::Translation(use.X, use.Y);
    float w = 0, h = 0;
    if (group->Symbol) {
        if (const std::string* overflow = group->ExtraAttributes ? group->ExtraAttributes->Find("overflow") : nullptr;
            overflow && (SvgTrim(*overflow) == "visible" || SvgTrim(*overflow) == "auto"))
            return clip;
        w = use.Width.value_or(document.ViewBox.Width);
        h = use.Height.value_or(document.ViewBox.Height);
    } else if (group->Viewport && ResizedViewport(*group, use)) {
        // The nested svg's own cut is replaced by that of the use's size.
        const auto& v = *group->Viewport;
        if (!v.Clips) return clip;
        // The same placing as in ResizedViewport but without the view box fit, because w and h are
        // measured before that scaling.
        m = m * v.Own * SvgMatrix::Translation(v.X, v.Y);
        w = use.Width.value_or(v.Width);
        h = use.Height.value_or(v.Height);
    } else {
        return clip;
    }
    // The earlier clip is kept inside the new one, so that the viewport's cut does not replace the
    // node's own.
    return {SvgSceneClipCommand{MakeList(std::vector<SvgPointList>{Detail::Quad(m, 0, 0, w, h)}), SvgFillRule::NonZero,
                                clip.Clip ? std::make_shared<const SvgSceneClipCommand>(*clip.Clip) : nullptr},
            false};
}

SvgMatrix PlanBuilder::SymbolViewport(const SvgSceneNode& target, const SvgUseSceneNode& use) const {
    // A symbol with a view box fits it into the use's width and height (the
    // whole viewport when they are not given), centred and keeping its
    // aspect.
    // A nested svg's view box is fitted where it is read (ResizedViewport).
    const auto* symbol = dynamic_cast<const SvgGroupSceneNode*>(&target);
    if (!symbol || !symbol->Symbol || !target.ExtraAttributes) return SvgMatrix::Identity();
    const std::string* text = target.ExtraAttributes->Find("viewBox");
    const auto box = text ? SvgPatternResolver::ParseViewBox(*text) : std::nullopt;
    if (!box) return SvgMatrix::Identity();
    // Either length may be missing by itself. A view box of 0 0 10 10 centred in 50 by 20 is
    // scaled by 2 and moved right by (50 - 20) / 2 = 15.
    const float w = use.Width.value_or(document.ViewBox.Width), h = use.Height.value_or(document.ViewBox.Height);
    if (!(w > 0 && h > 0)) return SvgMatrix::Identity();
    const std::string* aspect = target.ExtraAttributes->Find("preserveAspectRatio");
    return SvgPatternResolver::FitViewBox(*box, w, h, aspect ? std::string_view(*aspect) : std::string_view());
}

}  // namespace Detail

// Maps the view box onto the rectangle between two corners, given in any order: swapped corners do
// not mirror the drawing. The axes scale separately, so the aspect is not kept. A view box of 0 0
// 100 50 between 10,20 and 210,120 gets a scale of 2 on both axes and starts at 10,20.
SvgMatrix BuildPlacementTransform(const SvgSceneDocument* document, float x1, float y1, float x2, float y2,
                                  float angle) {
    if (!document) throw ArgumentNullError("document");
    const SvgViewBox& vb = document->ViewBox;
    // The lower limits keep the result usable: a flat rectangle still counts as 1 wide, and an
    // empty view box does not divide by zero.
    const float sx = MathMax(1.0f, std::fabs(x2 - x1)) / MathMax(0.001f, vb.Width);
    const float sy = MathMax(1.0f, std::fabs(y2 - y1)) / MathMax(0.001f, vb.Height);
    const float left = MathMin(x1, x2), top = MathMin(y1, y2);
    const SvgMatrix base{sx, 0, 0, sy, left - vb.MinX * sx, top - vb.MinY * sy};
    if (std::fabs(angle) <= 0.000001f) return base;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // Read from right to left: place the drawing, move the rectangle's centre to the origin, turn,
    // and move it back.
    return SvgMatrix::Translation(cx, cy) * SvgMatrix::Rotation(angle, 0, 0) * SvgMatrix::Translation(-cx, -cy) * base;
}

// Plans with an empty context: no document folder for relative images and no images already being
// drawn.
SvgRenderPlanPtr BuildPlan(const SvgSceneDocument* document, const SvgMatrix& placement) {
    return BuildPlan(document, placement, {});
}

SvgRenderPlanPtr BuildPlan(const SvgSceneDocument* document, const SvgMatrix& placement,
                           const SvgRenderContext& context) {
    if (!document) throw ArgumentNullError("document");
    // Each call gets its own builder, as Build moves the builder's maps into the plan.
    PlanBuilder builder(*document, context);
    return builder.Build(placement);
}

// Joins a run with its node into a command: what the run sets wins, the node fills the rest.
// Paints, widths and opacities are left for EmitText. X and Y stay as the run has them, without
// falling back to the node's, so later layout can tell a run that starts at a new place.
SvgSceneTextRunCommand TextRunLayout(const SvgTextSceneNode& node, const SvgTextRun& run) {
    SvgSceneTextRunCommand cmd;
    cmd.Text = run.Text.value_or("");
    cmd.X = run.X;
    cmd.Y = run.Y;
    cmd.Dx = run.Dx;
    cmd.Dy = run.Dy;
    cmd.FontFamily = run.FontFamily.value_or(node.FontFamily);
    cmd.FontSize = run.FontSize.value_or(node.FontSize);
    cmd.FontWeight = run.FontWeight.value_or(node.FontWeight);
    cmd.FontStyle = run.FontStyle.value_or(node.FontStyle);
    cmd.LetterSpacing = run.LetterSpacing.value_or(node.LetterSpacing);
    cmd.LineHeight = node.LineHeight;
    cmd.Anchor = run.Anchor.value_or(node.TextAnchor);
    cmd.Direction = run.Direction.value_or(node.Direction);
    cmd.Rotate = run.Rotate;
    for (const auto& d : run.Decorations) {
        SvgSceneTextDecorationCommand decoration;
        decoration.Lines = d.Lines;
        cmd.Decorations.push_back(decoration);
    }
    cmd.TextLength = run.TextLength;
    cmd.StretchGlyphs = run.StretchGlyphs;
    cmd.Baseline = run.Baseline;
    cmd.BaselineShift = run.BaselineShift;
    cmd.ScriptShift = run.ScriptShift;
    cmd.Vertical = node.Vertical;
    cmd.SmallCaps = run.SmallCaps;
    cmd.NoKerning = run.NoKerning;
    cmd.Variations = run.Variations;
    cmd.StrokeFirst = run.StrokeFirst;
    return cmd;
}

// Tells without a builder whether a run on a path can be placed, by much the same tests as
// BuildPathPlacement, so the two should be changed together. A null document throws; a node that
// is no text skips the tests of anchor and direction.
bool IsTextPathRenderable(const SvgSceneDocument* document, const SvgSceneNode* node, const SvgTextRun& run) {
    if (!document) throw ArgumentNullError("document");
    if (const auto* text = dynamic_cast<const SvgTextSceneNode*>(node))
        if (text->TextAnchor != SvgTextAnchor::Start || text->Direction == SvgWritingDirection::RightToLeft)
            return false;
    if (!run.TextPath) return false;
    // An empty run draws nothing, so its path is not looked at.
    if (!run.Text || run.Text->empty()) return true;
    int parsed = 0;
    // A method or spacing left out is accepted; one that is given must parse. The parsed value
    // itself is not needed.
    if (run.TextPath->Method && !SvgTextOnPath::TryParseMethod(run.TextPath->Method, parsed)) return false;
    if (run.TextPath->Spacing && !SvgTextOnPath::TryParseSpacing(run.TextPath->Spacing, parsed)) return false;
    std::string id;
    if (!TryReferenceId(run.TextPath->Reference, id)) return false;
    const SvgSceneNode* target = nullptr;
    document->Visit([&](const SvgSceneNode& n) {
        if (!target && n.SvgId && *n.SvgId == id) target = &n;
    });
    if (!target) return false;
    // The identity is enough, as only the number of points counts here and not where they lie.
    const auto lines = Tessellate(*target, SvgMatrix::Identity());
    return !lines.empty() && lines.front().Points.size() >= 2;
}

// Reads "#a", "url(#a)" and "url('#a')" as the id "a"; other text, including a bare "#", gives
// false. The id is cleared first, so nothing from an earlier call remains.
bool TryReferenceId(std::string_view text, std::string& id) {
    id.clear();
    std::string_view t = Trim(text);
    if (t.empty()) return false;
    if (t.front() == '#') {
        id = std::string(t.substr(1));
        return !id.empty();
    }
    if (t.size() < 4 || !AsciiStartsWithIgnoreCase(t, "url") || t[3] != '(' || t.back() != ')') return false;
    // Takes off "url(" and ")", five characters: "url( '#a' )" has 11, leaving 6, which trim to
    // '#a' in quotes. The length cannot wrap below zero, as the four characters "url(" fail the
    // test for the closing bracket.
    std::string_view inner = Trim(t.substr(4, t.size() - 5));
    if (inner.size() > 1 && (inner.front() == '\'' || inner.front() == '"')) inner = inner.substr(1, inner.size() - 2);
    if (inner.empty() || inner.front() != '#') return false;
    id = std::string(inner.substr(1));
    return !id.empty();
}

// Inverts an affine matrix. Below the limit the result is the identity and false; for an even
// scale that means less than 0.0001, whose square is 1e-8. `inverse` must be a different object
// from `m`, which is still read while it is written.
bool TryInvert(const SvgMatrix& m, SvgMatrix& inverse) {
    const float det = m.A * m.D - m.C * m.B;
    if (std::fabs(det) < 1e-8f) {
        inverse = SvgMatrix::Identity();
        return false;
    }
    inverse.A = m.D / det;
    inverse.B = -m.B / det;
    inverse.C = -m.C / det;
    inverse.D = m.A / det;
    // Uses the inverted factors set just above. A scale of 2 with E = 10 gives A = 0.5 and E = -5,
    // so 3 goes to 16 and back to 8 - 5 = 3.
    inverse.E = -(inverse.A * m.E + inverse.C * m.F);
    inverse.F = -(inverse.B * m.E + inverse.D * m.F);
    return true;
}

}  // namespace zamo::svg::SvgSceneRenderer

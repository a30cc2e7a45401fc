/*
 * Edits a scene without changing the one it is given. An edit finds the node and its parent group,
 * builds a new child list, and passes it through WithChildren and ReplaceGroup, which rebuild only
 * the groups on the way up to the root. Duplicate and Clone work through their ids one by one and
 * feed each step's scene into the next, so parents and indexes are looked up again every time.
 * NodeId tells nodes apart within the tree, while SvgId is the text that use nodes refer to. The
 * two point builders at the end are plain geometry and touch no scene.
 */
#include "svg/SvgSceneOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Errors.h"

namespace zamo::svg::SvgSceneOps {

namespace {

using GroupPtr = std::shared_ptr<const SvgGroupSceneNode>;

// Carries the scene along with the reason, so a caller can take Document from the result whether
// or not the edit went through.
SvgSceneEditResult Refuse(const SvgScenePtr& document, std::string reason) {
    return {document, false, std::move(reason)};
}
SvgSceneEditResult Done(SvgScenePtr document) { return {std::move(document), true, std::nullopt}; }

// A null scene throws, unlike an unknown id or an unsuitable selection, which is refused with a
// reason.
void Require(const SvgScenePtr& document) {
    if (!document) throw ArgumentNullError("document");
}

// Accepts null, so the result of a lookup can be passed straight in and one test covers both "not
// found" and "not a group". The kind check is what makes the static cast valid.
GroupPtr AsGroup(const SvgNodePtr& node) {
    if (!node || node->Kind() != SvgElementKind::Group) return nullptr;
    return std::static_pointer_cast<const SvgGroupSceneNode>(node);
}

// Only the child list is assigned. Callers count on the copy keeping the group's NodeId, because
// later steps find the group again by it.
GroupPtr WithChildren(const SvgGroupSceneNode& group, std::vector<SvgNodePtr> children) {
    return With(group, [&](SvgGroupSceneNode& g) { g.Children = MakeList(std::move(children)); });
}

// Rebuilds the path from the match up to this node and returns the same pointer where nothing
// changed. Replacing x in root(A(x), B) makes a new root and a new A, while B stays shared.
SvgNodePtr ReplaceInTree(const SvgNodePtr& node, const Guid& id, const SvgNodePtr& replacement) {
    if (node->NodeId == id) return replacement;
    if (node->Kind() != SvgElementKind::Group || node->Children->empty()) return node;
    std::vector<SvgNodePtr> children;
    bool changed = false;
    children.reserve(node->Children->size());
    for (const auto& c : *node->Children) {
        children.push_back(ReplaceInTree(c, id, replacement));
        // Compares pointers, not contents: an unchanged child comes back as the very same node.
        changed = changed || children.back() != c;
    }
    if (!changed) return node;
    return WithChildren(static_cast<const SvgGroupSceneNode&>(*node), std::move(children));
}

// A copy of the scene with `newGroup` in the place of `oldGroup`.
SvgScenePtr ReplaceGroup(const SvgScenePtr& document, const SvgGroupSceneNode& oldGroup, const GroupPtr& newGroup) {
    // Copying the document record carries over everything but the tree; only Root is set below.
    auto copy = std::make_shared<SvgSceneDocument>(*document);
    // The root has no parent to rebuild, so the new group simply takes its place.
    if (document->Root.get() == &oldGroup || document->Root->NodeId == oldGroup.NodeId)
        copy->Root = newGroup;
    else
        copy->Root = AsGroup(ReplaceInTree(document->Root, oldGroup.NodeId, newGroup));
    return copy;
}

// Looks at direct children only and gives -1 when the id is not among them.
int IndexOf(const SvgSceneNode& parent, const Guid& id) {
    const auto& c = *parent.Children;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i]->NodeId == id) return static_cast<int>(i);
    return -1;
}

// Depth-first search in document order with its own stack; when several nodes share a markup id,
// the first one wins.
SvgNodePtr FindBySvgId(const SvgSceneDocument& document, const std::string& id) {
    std::vector<SvgNodePtr> stack{document.Root};
    while (!stack.empty()) {
        SvgNodePtr n = stack.back();
        stack.pop_back();
        if (n->SvgId && *n->SvgId == id) return n;
        const auto& c = *n->Children;
        // Pushed last to first so that the first child is popped next: for children a, b the stack
        // ends in b, a and a is visited before b.
        for (auto it = c.rbegin(); it != c.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// Keeps the base when it is free, else counts up: with "leaf" and "leafCopy1" taken the result is
// "leafCopy2".
std::string FreshSvgId(const std::string& base, std::set<std::string>& taken) {
    std::string id = base;
    for (int i = 1; taken.count(id); ++i) id = base + "Copy" + std::to_string(i);
    // Recorded at once, so the next call with the same set cannot hand out this id again.
    taken.insert(id);
    return id;
}

// Copies a whole subtree, giving each node a new NodeId and each markup id a free variant; a node
// without a markup id stays without one.
SvgNodePtr CopyWithFreshIds(const SvgSceneNode& node, std::set<std::string>& taken) {
    auto copy = node.Clone();
    copy->NodeId = Guid::NewGuid();
    if (copy->SvgId) copy->SvgId = FreshSvgId(*copy->SvgId, taken);
    if (!node.Children->empty()) {
        std::vector<SvgNodePtr> children;
        children.reserve(node.Children->size());
        // The same set goes down the recursion, which keeps ids distinct within the copy as well
        // as against the document.
        for (const auto& c : *node.Children) children.push_back(CopyWithFreshIds(*c, taken));
        copy->Children = MakeList(std::move(children));
    }
    return copy;
}

// Shared by Duplicate and by Clone for nodes that are already instances. newId is written only
// once the copy is in place.
SvgSceneEditResult InsertCopyBeside(const SvgScenePtr& document, const Guid& id, Guid& newId) {
    const SvgNodePtr node = document->FindNode(id);
    if (!node) return Refuse(document, "Node not found");
    // The root has no parent, so this is where copying it is refused.
    const GroupPtr parent = AsGroup(document->FindParent(id));
    if (!parent) return Refuse(document, "The document root cannot be copied");
    const int index = IndexOf(*parent, id);
    if (index < 0) return Refuse(document, "Node not found in its parent");
    std::set<std::string> taken = CollectSvgIds(*document);
    const SvgNodePtr copy = CopyWithFreshIds(*node, taken);
    std::vector<SvgNodePtr> children = *parent->Children;
    // Directly after the original: copying b in a, b, c gives a, b, copy, c, so the copy is drawn
    // just above its source.
    children.insert(children.begin() + index + 1, copy);
    newId = copy->NodeId;
    return Done(ReplaceGroup(document, *parent, WithChildren(*parent, std::move(children))));
}

// Climbs from the parent, so a symbol does not count as its own owner. The nearest symbol wins,
// and one without a markup id is passed over because no use could name it.
std::optional<std::string> FindOwningSymbolId(const SvgSceneDocument& document, const Guid& id) {
    for (SvgNodePtr p = document.FindParent(id); p; p = document.FindParent(p->NodeId))
        if (IsSymbolGroup(*p) && p->SvgId) return p->SvgId;
    return std::nullopt;
}

// Tells whether a use node other than the excluded one names the id; other kinds of reference,
// such as clip paths, are not looked at.
bool HasOtherReference(const SvgSceneDocument& document, const std::string& id, const Guid& excluded) {
    bool found = false;
    document.Visit([&](const SvgSceneNode& n) {
        if (n.Kind() == SvgElementKind::Use && n.NodeId != excluded &&
            static_cast<const SvgUseSceneNode&>(n).ReferenceId == id)
            found = true;
    });
    return found;
}

std::shared_ptr<SvgUseSceneNode> NewInstance(const std::string& referenceId) {
    auto use = std::make_shared<SvgUseSceneNode>();
    use->Name = "use";
    use->ReferenceId = referenceId;
    return use;
}

// Whether promoting the group's children would change what is drawn:
// everything a group applies to its content as a whole.
bool AffectsRender(const SvgSceneNode& g) {
    // Ungroup drops the group node and copies none of these to the children, so a single one of
    // them is enough to refuse.
    return !g.Transform.IsIdentity() || g.Opacity < 1 || g.ClipPathId || g.MaskId ||
           g.BlendMode != SvgBlendMode::Normal || g.Isolated || !g.Visible || g.AuthoredHidden ||
           (g.ExtraAttributes && g.ExtraAttributes->Contains("filter"));
}

}  // namespace

// Resources and nodes share one id space in markup, so a fresh id has to avoid both.
std::set<std::string> CollectSvgIds(const SvgSceneDocument& document) {
    std::set<std::string> ids;
    for (const auto& [id, resource] : *document.Resources) ids.insert(id);
    document.Visit([&](const SvgSceneNode& n) {
        if (n.SvgId) ids.insert(*n.SvgId);
    });
    return ids;
}

SvgSceneEditResult InsertAt(const SvgScenePtr& document, const Guid& containerId, int index, const SvgNodePtr& node) {
    Require(document);
    if (!node) throw ArgumentNullError("node");
    const SvgNodePtr container = document->FindNode(containerId);
    if (!container) return Refuse(document, "Container not found");
    // The cast to a group below relies on this test.
    if (!container->CanHaveChildren()) return Refuse(document, "Target node cannot contain children");
    // Edits find nodes by NodeId, so two nodes with the same one could not be told apart.
    if (document->FindNode(node->NodeId))
        return Refuse(document, "A node with this identity is already in the document");
    const auto& group = static_cast<const SvgGroupSceneNode&>(*container);
    std::vector<SvgNodePtr> children = *group.Children;
    // An index out of range is moved to the nearest end: with three children, -5 becomes 0 and 99
    // becomes 3, which appends.
    index = std::clamp(index, 0, static_cast<int>(children.size()));
    children.insert(children.begin() + index, node);
    return Done(ReplaceGroup(document, group, WithChildren(group, std::move(children))));
}

// Appends, by passing the current child count to InsertAt as the index.
SvgSceneEditResult Insert(const SvgScenePtr& document, const Guid& containerId, const SvgNodePtr& node) {
    Require(document);
    const SvgNodePtr container = document->FindNode(containerId);
    // A missing container gives 0 here and is left to InsertAt, which refuses it with the reason.
    const int end = container ? static_cast<int>(container->Children->size()) : 0;
    return InsertAt(document, containerId, end, node);
}

// Uses that name the removed node are not looked for; MakeUnique checks for them itself before it
// calls this.
SvgSceneEditResult Remove(const SvgScenePtr& document, const Guid& nodeId) {
    Require(document);
    // Tested first so that the root gets its own reason; having no parent, it would otherwise be
    // reported as not found.
    if (nodeId == document->Root->NodeId) return Refuse(document, "The document root cannot be removed");
    const GroupPtr parent = AsGroup(document->FindParent(nodeId));
    if (!parent) return Refuse(document, "Node not found");
    std::vector<SvgNodePtr> children;
    for (const auto& c : *parent->Children)
        if (c->NodeId != nodeId) children.push_back(c);
    return Done(ReplaceGroup(document, *parent, WithChildren(*parent, std::move(children))));
}

SvgSceneEditResult Group(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, const std::string& groupName) {
    Require(document);
    if (nodeIds.size() < 2) return Refuse(document, "Select at least two objects to group");
    if (!document->FindNode(nodeIds[0])) return Refuse(document, "Selected object not found");
    const GroupPtr parent = AsGroup(document->FindParent(nodeIds[0]));
    if (!parent) return Refuse(document, "Top-level objects cannot be grouped by this command");
    // One shared parent is required because the new group replaces its members in a single child
    // list.
    for (size_t i = 1; i < nodeIds.size(); ++i) {
        const SvgNodePtr p = document->FindParent(nodeIds[i]);
        if (!p || p->NodeId != parent->NodeId)
            return Refuse(document, "All grouped objects must share the same parent");
    }
    // Members are picked by walking the parent's children, so the group keeps their drawing order
    // whatever the order of selection.
    const std::set<Guid> selected(nodeIds.begin(), nodeIds.end());
    std::vector<SvgNodePtr> grouped, remaining;
    int insertAt = -1;
    for (const auto& c : *parent->Children) {
        if (selected.count(c->NodeId)) {
            // Counted in the remaining list, not the original one. Grouping b and d in a, b, c, d
            // leaves a, c with position 1, giving a, group(b, d), c.
            if (insertAt < 0) insertAt = static_cast<int>(remaining.size());
            grouped.push_back(c);
        } else {
            remaining.push_back(c);
        }
    }
    auto group = std::make_shared<SvgGroupSceneNode>();
    group->Name = groupName;
    group->Children = MakeList(std::move(grouped));
    remaining.insert(remaining.begin() + std::max(insertAt, 0), group);
    return Done(ReplaceGroup(document, *parent, WithChildren(*parent, std::move(remaining))));
}

SvgSceneEditResult Ungroup(const SvgScenePtr& document, const Guid& groupId) {
    Require(document);
    if (groupId == document->Root->NodeId) return Refuse(document, "The document root cannot be dissolved");
    const GroupPtr group = AsGroup(document->FindNode(groupId));
    if (!group) return Refuse(document, "Group not found");
    const GroupPtr parent = AsGroup(document->FindParent(groupId));
    if (!parent) return Refuse(document, "Group has no parent");
    if (AffectsRender(*group))
        return Refuse(document,
                      "This group carries a transform, opacity, clip, mask, filter, blend mode, isolation or hidden "
                      "state; its children cannot be promoted without changing the render");
    // Instances of the group would lose what they draw along with its id
    // (the group itself is no use node, so excluding it excludes nothing).
    if (group->SvgId && HasOtherReference(*document, *group->SvgId, groupId))
        return Refuse(document,
                      "Clone instances refer to this group; its children cannot be promoted without changing the "
                      "render");
    const int index = IndexOf(*parent, groupId);
    if (index < 0) return Refuse(document, "Group not found in its parent");
    std::vector<SvgNodePtr> children = *parent->Children;
    // Erasing first leaves index at the gap, where the children go in order: a, group(x, y), b
    // becomes a, x, y, b. An empty group just disappears.
    children.erase(children.begin() + index);
    children.insert(children.begin() + index, group->Children->begin(), group->Children->end());
    return Done(ReplaceGroup(document, *parent, WithChildren(*parent, std::move(children))));
}

SvgScenePtr ReplaceNode(const SvgScenePtr& document, const Guid& nodeId, const SvgNodePtr& replacement) {
    Require(document);
    if (!replacement) throw ArgumentNullError("replacement");
    // The replacement must carry the id it replaces, or later lookups by that id would fail.
    if (replacement->NodeId != nodeId) return document;
    if (nodeId == document->Root->NodeId) {
        // The root has to stay a group, so a replacement of another kind leaves the scene as it
        // was.
        const GroupPtr root = AsGroup(replacement);
        if (!root) return document;
        auto copy = std::make_shared<SvgSceneDocument>(*document);
        copy->Root = root;
        return copy;
    }
    const SvgNodePtr root = ReplaceInTree(document->Root, nodeId, replacement);
    // The same pointer means nothing was replaced; returning the given scene lets callers detect
    // that by comparing pointers.
    if (root == document->Root) return document;
    auto copy = std::make_shared<SvgSceneDocument>(*document);
    copy->Root = AsGroup(root);
    return copy;
}

// Each copy goes beside its original in the scene the previous step produced. newNodeIds fills up
// along the way in the order of nodeIds, so read it only after success.
SvgSceneEditResult Duplicate(const SvgScenePtr& document, const std::vector<Guid>& nodeIds,
                             std::vector<Guid>& newNodeIds) {
    Require(document);
    newNodeIds.clear();
    if (nodeIds.empty()) return Refuse(document, "Nothing is selected to duplicate");
    SvgScenePtr current = document;
    for (const Guid& id : nodeIds) {
        if (!current->FindNode(id)) return Refuse(document, "Node not found");
        Guid newId;
        SvgSceneEditResult step = InsertCopyBeside(current, id, newId);
        if (!step.Success) return step;
        newNodeIds.push_back(newId);
        current = step.Document;
    }
    return Done(current);
}

// Turns a plain node into a shared definition the first time it is cloned: the node moves into a
// hidden symbol, one instance takes its old place and a second one is the clone. Only the second
// is reported in newNodeIds.
SvgSceneEditResult Clone(const SvgScenePtr& document, const std::vector<Guid>& nodeIds, std::vector<Guid>& newNodeIds) {
    Require(document);
    newNodeIds.clear();
    if (nodeIds.empty()) return Refuse(document, "Nothing is selected to clone");
    SvgScenePtr current = document;
    for (const Guid& id : nodeIds) {
        const SvgNodePtr node = current->FindNode(id);
        if (!node) return Refuse(document, "Node not found");
        // An instance is cloned by copying it; the copy refers to the same definition, so no new
        // symbol is needed.
        if (node->Kind() == SvgElementKind::Use) {
            Guid newId;
            SvgSceneEditResult step = InsertCopyBeside(current, id, newId);
            if (!step.Success) return step;
            newNodeIds.push_back(newId);
            current = step.Document;
            continue;
        }
        const GroupPtr parent = AsGroup(current->FindParent(id));
        if (!parent) return Refuse(document, "The document root cannot be cloned");
        const int index = IndexOf(*parent, id);
        if (index < 0) return Refuse(document, "Node not found in its parent");
        // For a node already inside a symbol, the clone is another instance of that whole symbol.
        std::optional<std::string> symbolId = FindOwningSymbolId(*current, id);
        if (!symbolId) {
            std::set<std::string> taken = CollectSvgIds(*current);
            symbolId = FreshSvgId("symbol", taken);
            auto definition = std::make_shared<SvgGroupSceneNode>();
            definition->Name = "symbol";
            definition->Symbol = true;
            definition->Visible = false;
            definition->SvgId = symbolId;
            // The node itself moves in, not a copy, so its NodeId now finds it inside the
            // definition.
            definition->Children = MakeList(std::vector<SvgNodePtr>{node});
            std::vector<SvgNodePtr> children = *parent->Children;
            children[index] = definition;
            current = ReplaceGroup(current, *parent, WithChildren(*parent, std::move(children)));
            // Inserting at the old index pushes the symbol back by one: cloning a in a, b gives
            // use, symbol, b.
            SvgSceneEditResult step = InsertAt(current, parent->NodeId, index, NewInstance(*symbolId));
            if (!step.Success) return step;
            current = step.Document;
        }
        // Looked up again because the steps above may have rebuilt the tree, which leaves the
        // earlier parent and index out of date.
        const SvgNodePtr definition = FindBySvgId(*current, *symbolId);
        const GroupPtr owner = definition ? AsGroup(current->FindParent(definition->NodeId)) : nullptr;
        if (!owner) return Refuse(document, "The clone definition could not be located");
        const auto instance = NewInstance(*symbolId);
        // Right after the definition: use, symbol, b becomes use, symbol, new use, b.
        SvgSceneEditResult step = InsertAt(current, owner->NodeId, IndexOf(*owner, definition->NodeId) + 1, instance);
        if (!step.Success) return step;
        current = step.Document;
        newNodeIds.push_back(instance->NodeId);
    }
    return Done(current);
}

// Replaces an instance with its own copy of what it draws. newNodeId stays empty unless the whole
// edit succeeds.
SvgSceneEditResult MakeUnique(const SvgScenePtr& document, const Guid& useNodeId, std::optional<Guid>& newNodeId) {
    Require(document);
    newNodeId.reset();
    const SvgNodePtr found = document->FindNode(useNodeId);
    if (!found || found->Kind() != SvgElementKind::Use)
        return Refuse(document, "The selected object is not a clone instance");
    const auto& use = static_cast<const SvgUseSceneNode&>(*found);
    if (use.ExternalHref) return Refuse(document, "The instance references a definition in another document");
    if (use.Width || use.Height)
        return Refuse(document, "The instance overrides the definition's size, so it cannot be detached losslessly");
    const GroupPtr parent = AsGroup(document->FindParent(useNodeId));
    if (!parent) return Refuse(document, "The document root cannot be replaced");
    const int index = IndexOf(*parent, useNodeId);
    if (index < 0) return Refuse(document, "Node not found in its parent");
    const SvgNodePtr definition = FindBySvgId(*document, use.ReferenceId);
    if (!definition) return Refuse(document, "The reference \"" + use.ReferenceId + "\" cannot be resolved");
    // An instance inside what it refers to is a reference cycle, which
    // draws nothing; its copy would hold the definition within itself.
    for (SvgNodePtr p = parent; p; p = document->FindParent(p->NodeId))
        if (p->NodeId == definition->NodeId)
            return Refuse(document, "The instance lies inside the definition it refers to");

    std::set<std::string> taken = CollectSvgIds(*document);
    const bool isSymbol = IsSymbolGroup(*definition);
    std::shared_ptr<SvgSceneNode> content;
    // A symbol is only a holder, so its children are copied and not the symbol itself. A single
    // child stands alone, while several need a group to act as one object.
    if (isSymbol) {
        const auto& children = *definition->Children;
        if (children.empty()) return Refuse(document, "The referenced definition is empty");
        if (children.size() == 1) {
            // The second copy yields a node whose fields can still be set below.
            content = CopyWithFreshIds(*children[0], taken)->Clone();
        } else {
            auto group = std::make_shared<SvgGroupSceneNode>();
            std::vector<SvgNodePtr> copies;
            for (const auto& c : children) copies.push_back(CopyWithFreshIds(*c, taken));
            group->Children = MakeList(std::move(copies));
            content = group;
        }
    } else {
        content = CopyWithFreshIds(*definition, taken)->Clone();
        // A definition is often hidden where it stands (a symbol or defs
        // group read from a file); instances draw it all the same, and so
        // must the object that replaces one.
        content->Visible = true;
    }
    // The instance's own transform and position both place the content, so
    // a moved instance stays where it is when detached.
    const SvgMatrix offset{1, 0, 0, 1, use.X, use.Y};
    const bool wrap =
        use.Opacity < 1 || use.ClipPathId || use.MaskId || use.BlendMode != SvgBlendMode::Normal || use.Isolated;
    // Without a wrapper the instance's transform goes on the content; with one it goes on the
    // wrapper, so that clip and mask stay outside the X and Y offset. An untransformed use at 10,
    // 5 of content moved by 3, 0 puts the content at 13, 5.
    content->Transform = (wrap ? offset : use.Transform * offset) * content->Transform;
    std::shared_ptr<SvgSceneNode> replacement = content;
    // What the instance applies to its content as a whole travels on a
    // wrapping group, so the detached object draws as the instance did.
    if (wrap) {
        auto wrapper = std::make_shared<SvgGroupSceneNode>();
        wrapper->Opacity = use.Opacity;
        wrapper->ClipPathId = use.ClipPathId;
        wrapper->MaskId = use.MaskId;
        wrapper->BlendMode = use.BlendMode;
        wrapper->Isolated = use.Isolated;
        wrapper->Transform = use.Transform;
        wrapper->Children = MakeList(std::vector<SvgNodePtr>{content});
        replacement = wrapper;
    }
    // A hidden instance stays hidden, and whatever referred to the instance
    // by its markup id now finds the object that took its place.
    replacement->Visible = use.Visible;
    // Content that was already hidden by its author stays so, even when the instance was not.
    replacement->AuthoredHidden = replacement->AuthoredHidden || use.AuthoredHidden;
    // An instance without a markup id leaves the replacement with what it has, which may be the
    // fresh id of the copy.
    if (use.SvgId) replacement->SvgId = use.SvgId;
    std::vector<SvgNodePtr> children = *parent->Children;
    // Taking the same index keeps the drawing order among the siblings.
    children[index] = replacement;
    SvgScenePtr current = ReplaceGroup(document, *parent, WithChildren(*parent, std::move(children)));
    // Searched in the new scene, where the instance is already gone. A symbol nobody uses any more
    // is dropped, while a definition that is an ordinary object stays.
    if (isSymbol && definition->SvgId && !HasOtherReference(*current, *definition->SvgId, useNodeId)) {
        SvgSceneEditResult removed = Remove(current, definition->NodeId);
        if (removed.Success) current = removed.Document;
    }
    newNodeId = replacement->NodeId;
    return Done(current);
}

// Spaces the vertices evenly by angle on the ellipse that fills the box, starting at the top. Four
// vertices in a 10 by 10 box at 0, 0 give about (5, 0), (10, 5), (5, 10), (0, 5).
std::vector<SvgPoint> BuildRegularPolygon(int vertexCount, float x, float y, float width, float height) {
    std::vector<SvgPoint> points;
    if (vertexCount <= 0) return points;
    const float rx = width * 0.5f, ry = height * 0.5f, cx = x + rx, cy = y + ry;
    points.reserve(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        // The quarter turn subtracted puts vertex 0 at the top, since y grows downwards.
        const double a = i * 2 * M_PI / vertexCount - M_PI / 2;
        points.push_back({cx + rx * static_cast<float>(std::cos(a)), cy + ry * static_cast<float>(std::sin(a))});
    }
    return points;
}

// Alternates outer and inner points, so the result has twice pointCount entries, the first one an
// outer point at the top.
std::vector<SvgPoint> BuildStarPoints(int pointCount, float x, float y, float width, float height, float innerRatio) {
    std::vector<SvgPoint> points;
    if (pointCount <= 0) return points;
    // Holds the inner radius between 1% and 100% of the outer one: 0 becomes 0.01 and 2 becomes 1.
    // NaN bypasses the clamp.
    const float ratio = std::isnan(innerRatio) ? innerRatio : std::clamp(innerRatio, 0.01f, 1.0f);
    const float rx = width * 0.5f, ry = height * 0.5f, cx = x + rx, cy = y + ry;
    points.reserve(2 * static_cast<size_t>(pointCount));
    // Counted in 64 bits because twice a large pointCount does not fit an int.
    for (int64_t i = 0; i < 2 * static_cast<int64_t>(pointCount); ++i) {
        // Half the step of a polygon with as many corners: five points are 72 degrees apart, with
        // an inner point 36 degrees after each.
        const double a = i * M_PI / pointCount - M_PI / 2;
        const float f = i % 2 == 0 ? 1.0f : ratio;
        points.push_back(
            {cx + f * rx * static_cast<float>(std::cos(a)), cy + f * ry * static_cast<float>(std::sin(a))});
    }
    return points;
}

}  // namespace zamo::svg::SvgSceneOps

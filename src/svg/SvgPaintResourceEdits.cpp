/*
 * Carries the steps of an edit that stores a resource in a scene and points nodes at it. Callers
 * settle the id first, with FreshResourceId and IsReferencedOutside, because WriteAndPoint
 * replaces whatever the map holds under that id. The given scene is left as it is: the result is a
 * new scene, or the given one with a reason. Content becomes markup by way of the ordinary scene
 * writer, so it has the same form as a written scene.
 */
#include "svg/SvgPaintResourceEdits.h"

#include <set>

#include "core/Errors.h"
#include "svg/SvgNumbers.h"
#include "svg/SvgSceneOps.h"
#include "svg/SvgSceneWriter.h"

namespace zamo::svg::SvgPaintResourceEdits {

std::string FreshResourceId(const SvgSceneDocument& document, const std::string& base) {
    // Nothing is reserved: a second call on the same document returns the same id until a scene
    // holding it is passed in.
    const std::set<std::string> taken = SvgSceneOps::CollectSvgIds(document);
    std::string id = base;
    for (int i = 2; taken.count(id); ++i) id = base + std::to_string(i);
    return id;
}

bool IsReferencedOutside(const SvgSceneDocument& document, const std::vector<Guid>& selection,
                         const std::function<bool(const SvgSceneNode&)>& uses) {
    const std::set<Guid> selected(selection.begin(), selection.end());
    bool shared = false;
    document.Visit([&](const SvgSceneNode& n) {
        // The callback cannot end the walk, so after the first hit the flag merely saves the
        // remaining tests.
        if (!shared && !selected.count(n.NodeId) && uses(n)) shared = true;
    });
    return shared;
}

bool PaintUses(const SvgSceneNode& node, const std::string& id) {
    return node.Style.Fill.ResourceId == id || node.Style.Stroke.ResourceId == id;
}

SvgSceneEditResult Refuse(const SvgScenePtr& document, std::string reason) {
    return {document, false, std::move(reason)};
}

SvgSceneEditResult WriteAndPoint(const SvgScenePtr& document, const std::vector<Guid>& selection,
                                 const SvgPaintResource& resource, const std::function<void(SvgSceneNode&)>& change) {
    // The source scene holds this map by pointer, so the resource goes into a copy.
    auto resources = std::make_shared<SvgResourceMap>(*document->Resources);
    resources->Set(resource.Id, resource);
    auto withResource = std::make_shared<SvgSceneDocument>(*document);
    withResource->Resources = resources;
    SvgScenePtr current = withResource;
    for (const Guid& id : selection) {
        // Looked up in `current`, not in `document`: if a selected group contains a node changed
        // earlier in the loop, its clone must carry that change, or the replacement would undo it.
        const SvgNodePtr node = current->FindNode(id);
        // Returns the given document, so the changes already made to earlier nodes are dropped and
        // no half-done edit gets out.
        if (!node) return Refuse(document, kNotInScene);
        auto copy = node->Clone();
        change(*copy);
        current = SvgSceneOps::ReplaceNode(current, id, copy);
    }
    return {current, true, std::nullopt};
}

std::string Num(float value, int decimals) { return SvgNumbers::Format(value, decimals); }

std::string FormatMatrix(const SvgMatrix& m, int decimals) {
    return "matrix(" + Num(m.A, decimals) + " " + Num(m.B, decimals) + " " + Num(m.C, decimals) + " " +
           Num(m.D, decimals) + " " + Num(m.E, decimals) + " " + Num(m.F, decimals) + ")";
}

// One child markup string per content node, as the markup scanner holds a
// child element (no white space between tags), so that a written resource
// reads back to the same markup.
SharedList<std::string> SerializeContent(const SvgNodeList& content) {
    if (content->empty()) return EmptyList<std::string>();
    std::vector<std::string> children;
    for (const SvgNodePtr& node : *content) {
        // Each node gets a scene of its own, so that the markup between the outer tags belongs to
        // this node alone.
        auto scene = std::make_shared<SvgSceneDocument>(*SvgSceneDocument::Empty());
        auto root = std::make_shared<SvgGroupSceneNode>();
        root->Children = MakeList(std::vector<SvgNodePtr>{node});
        scene->Root = root;
        const std::string markup = SvgSceneWriter::Compact(SvgSceneWriter::WriteCore(*scene));
        // The last closing tag is taken, so that an svg element nested in the content would stay
        // whole.
        const size_t open = markup.find('>'), close = markup.rfind("</svg>");
        // One node without usable markup empties the whole list, including the children collected
        // before it.
        if (open == std::string::npos || close == std::string::npos || open >= close) return EmptyList<std::string>();
        children.push_back(markup.substr(open + 1, close - open - 1));
    }
    return MakeList(std::move(children));
}

std::shared_ptr<const AttributeMap> Attributes(std::vector<std::pair<std::string, std::string>> entries) {
    auto map = std::make_shared<AttributeMap>();
    for (auto& [name, value] : entries) map->Set(std::move(name), std::move(value));
    return map;
}

}  // namespace zamo::svg::SvgPaintResourceEdits

/*
 * Compares two scenes by walking both trees in step and giving up at the first difference.
 * DocumentsAreEquivalent checks view box and size first, then the trees through
 * ScenesAreEquivalent, then the resource maps. SameClip calls back into ScenesAreEquivalent for
 * the shapes a clip holds, so clip content is judged by the same rules as the main tree.
 */
#include "svg/SvgSceneEquivalence.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "svg/SvgSceneWriter.h"

namespace zamo::svg::SvgSceneEquivalence {
namespace {

// A null map and an empty one count as equal. Past the first return both pointers are non-null,
// which the dereferences below rely on.
bool SameAttributes(const std::shared_ptr<const AttributeMap>& a, const std::shared_ptr<const AttributeMap>& b) {
    const bool emptyA = !a || a->Empty(), emptyB = !b || b->Empty();
    if (emptyA || emptyB) return emptyA && emptyB;
    if (a->Size() != b->Size()) return false;
    for (const auto& [key, value] : *a) {
        const std::string* other = b->Find(key);
        if (!other || *other != value) return false;
    }
    return true;
}

bool SamePaintResource(const SvgPaintResource& a, const SvgPaintResource& b) {
    return a.Id == b.Id && a.ElementKind == b.ElementKind && SameAttributes(a.Attributes, b.Attributes) &&
           *a.ChildMarkup == *b.ChildMarkup;
}

bool SameClip(const SvgClipResource& a, const SvgClipResource& b) {
    if (a.Id != b.Id || a.FillRule != b.FillRule || a.IsMask != b.IsMask || a.LuminanceMask != b.LuminanceMask ||
        a.Shapes->size() != b.Shapes->size())
        return false;
    for (size_t i = 0; i < a.Shapes->size(); ++i)
        if (!ScenesAreEquivalent(*(*a.Shapes)[i], *(*b.Shapes)[i])) return false;
    return true;
}

// With equal sizes and unique keys, finding each key of a in b is enough: {x, y} against {x, z}
// has the same size but fails when y is looked up.
template <class Map, class Same>
bool SameMaps(const Map& a, const Map& b, Same same) {
    if (a.Size() != b.Size()) return false;
    for (const auto& [key, value] : a) {
        const auto* other = b.Find(key);
        if (!other || !same(value, *other)) return false;
    }
    return true;
}

// A leaf is compared through its written form, which covers its svg id,
// style, current colour and every field of its kind.
std::string LeafMarkup(const SvgSceneNode& node) {
    // The node arrives as a bare reference while a children list holds shared pointers, so a clone
    // goes into a throwaway group.
    auto root = std::make_shared<SvgGroupSceneNode>();
    root->Children = MakeList(std::vector<SvgNodePtr>{node.Clone()});
    SvgSceneDocument scene;
    scene.Root = root;
    return SvgSceneWriter::WriteCore(scene);
}

}  // namespace

bool ScenesAreEquivalent(const SvgSceneNode& a, const SvgSceneNode& b) {
    if (typeid(a) != typeid(b)) return false;
    if (a.NodeId != b.NodeId || a.Name != b.Name || a.Visible != b.Visible || a.AuthoredHidden != b.AuthoredHidden ||
        a.Locked != b.Locked || a.OwnVisibility != b.OwnVisibility)
        return false;
    if (!(a.Transform == b.Transform)) return false;
    // A NaN opacity never equals anything, so such a scene always counts as
    // a change.
    if (!(a.Opacity == b.Opacity) || a.BlendMode != b.BlendMode || a.Isolated != b.Isolated) return false;
    if (a.ClipPathId != b.ClipPathId || a.MaskId != b.MaskId || a.MarkerStartId != b.MarkerStartId ||
        a.MarkerMidId != b.MarkerMidId || a.MarkerEndId != b.MarkerEndId)
        return false;
    if (!SameAttributes(a.ExtraAttributes, b.ExtraAttributes)) return false;
    if (a.Children->size() != b.Children->size()) return false;
    // Children are paired by index, so the same children in another order count as a change. The
    // size check above keeps the second index in range.
    for (size_t i = 0; i < a.Children->size(); ++i)
        if (!ScenesAreEquivalent(*(*a.Children)[i], *(*b.Children)[i])) return false;
    if (a.CanHaveChildren()) return true;
    // Two whole documents are written here, so this runs only for leaves that passed the checks
    // above.
    return LeafMarkup(a) == LeafMarkup(b);
}

bool DocumentsAreEquivalent(const SvgSceneDocument& a, const SvgSceneDocument& b) {
    return a.ViewBox == b.ViewBox && a.Width == b.Width && a.Height == b.Height &&
           ScenesAreEquivalent(*a.Root, *b.Root) && SameMaps(*a.Resources, *b.Resources, SamePaintResource) &&
           SameMaps(*a.Clips, *b.Clips, SameClip);
}

}  // namespace zamo::svg::SvgSceneEquivalence

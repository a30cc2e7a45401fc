#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "svg/SvgSceneRenderer.h"

// The working state of one plan build, shared by the traversal and the
// per-shape halves of the renderer.
namespace zamo::svg::SvgSceneRenderer::Detail {

using ItemList = std::vector<SvgSceneDrawItem>;

struct ClipResult {
    std::optional<SvgSceneClipCommand> Clip;
    // The clip path exists but has no geometry: it hides everything.
    bool ClipsAll = false;
};

// A text's box in its own space, as its runs are laid out from (x, y):
// across, its glyphs; down, the lines its fonts set, from ascent to descent.
// Nothing is found when no run draws.
SvgBoundsBuilder TextLineBox(float x, float y, std::span<const SvgSceneTextRunCommand> runs);

// The rectangle (x0, y0)-(x1, y1) under the matrix, corner by corner.
inline SvgPointList Quad(const SvgMatrix& m, float x0, float y0, float x1, float y1) {
    return MakeList(std::vector<SvgPoint>{m.Apply({x0, y0}), m.Apply({x1, y0}), m.Apply({x1, y1}), m.Apply({x0, y1})});
}

// The geometry an item draws (fill contours, stroke centre lines), in
// layer pixels, or carried back to user units by `toUser`.
void IncludeGeometry(const SvgSceneDrawItem& item, SvgBoundsBuilder& bounds,
                     const SvgMatrix& toUser = SvgMatrix::Identity());

// The box of a filtered element: in layer pixels, and in its user units,
// which bounding-box units are fractions of.
struct FilterBounds {
    SvgBoundsBuilder Layer, User;
};

// An image's viewport; a side left out is the image's own.
struct ImageBox {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool WidthAuto = false, HeightAuto = false;
};

class PlanBuilder {
public:
    PlanBuilder(const SvgSceneDocument& document, SvgRenderContext context = {});
    PlanBuilder(const PlanBuilder&) = delete;

    SvgRenderPlanPtr Build(const SvgMatrix& placement);

    // Per-shape half.
    void EmitGeometry(const SvgSceneNode& node, const SvgSceneStyle& style, ItemList& items, float opacity,
                      const SvgMatrix& world);
    SvgPaint ResolvePaint(const SvgPaint& paint, const SvgSceneNode& node);
    // The node is the clipped or masked one: bounding-box units are
    // fractions of its bounding box.
    ClipResult ResolveClip(const std::optional<std::string>& id, const SvgMatrix& world, const SvgSceneNode& node);
    // `chain` holds the clip paths being resolved: a link back to one of
    // them is cut with a note.
    ClipResult ResolveClip(const std::string& id, const SvgMatrix& world, const SvgSceneNode& node,
                           std::set<std::string>& chain);
    std::optional<SvgSceneMaskCommand> ResolveMask(const std::optional<std::string>& id, const SvgMatrix& world,
                                                   const SvgSceneNode& node);
    // The region of the node's mask as a clip (nothing when it has no mask
    // that resolves), clipped in turn by the node's own clip.
    ClipResult MaskRegion(const std::optional<std::string>& id, const SvgMatrix& world, const SvgSceneNode& node,
                          const ClipResult& clip) const;
    std::optional<SvgSceneFilterCommand> ResolveFilterCommand(const SvgSceneNode& node, const SvgSceneDrawItem& item,
                                                              const SvgMatrix& world);
    // The same for what the bounds hold: a group's content.
    std::optional<SvgSceneFilterCommand> ResolveFilterCommand(const SvgSceneNode& node, const FilterBounds& bounds,
                                                              const SvgMatrix& world);
    // One filter of the node's value: a reference or a run of filter
    // functions (their em lengths count from the node's font size).
    std::optional<SvgSceneFilterCommand> ResolveFilterItem(std::string_view reference, const SvgSceneNode& node,
                                                           const Rgba& currentColor, const FilterBounds& bounds,
                                                           const SvgMatrix& w);
    // Whether one of the filter's feImage primitives draws the node, as
    // the element it names or inside it.
    bool DrawnByOwnImage(const SvgFilterDefinition& definition, const SvgSceneNode& node) const;
    void Report(const std::string& key, const std::string& message);

    const SvgSceneNode* FindById(const std::string& id) const;
    // The pattern's tile for a shape whose box in the space toLayer maps to
    // the layer is given: null when the pattern is not one that paints, a
    // tile without content where it paints nothing there.
    std::shared_ptr<const SvgPatternTile> PlanTile(const SvgPatternPaint& pattern, const SvgMatrix& toLayer,
                                                   const SvgBounds& box);
    // The markers of one stroke at its vertices, planned in layer pixels:
    // the stroke (its centre line, width in layer pixels and the shape's
    // user-to-layer matrix), the points of the line that are the shape's
    // vertices (none: every point is one), the shape's opacity, and where
    // its own paints lie (context paints take them).
    struct MarkerSet {
        const std::optional<SvgMarkerPaint>& Start;
        const std::optional<SvgMarkerPaint>& Mid;
        const std::optional<SvgMarkerPaint>& End;
    };
    SvgRenderNodeList PlanMarkers(const MarkerSet& markers, const SvgSceneStrokeCommand& stroke,
                                  std::span<const int32_t> shapeVertices, float opacity,
                                  const SvgScenePaintPlace& context);

    const SvgSceneDocument& document;
    SvgGradientMap gradients;
    SvgPatternMap patterns;
    SvgMarkerMap markers;

private:
    SvgRenderNodeList WalkTree(const SvgSceneNode& node, float inherited, const SvgMatrix& parent);
    // The content walked as the document's own, outside whatever use is
    // being expanded; context paints in it lie at the place given.
    std::vector<SvgRenderNodePtr> WalkOutsideInstances(const SvgNodeList& content, float inherited,
                                                       const SvgMatrix& parent, const SvgScenePaintPlace* context);
    void PlaceMarker(const SvgMarkerPaint& marker, SvgPoint point, SvgPoint direction, float scale, float opacity,
                     const SvgScenePaintPlace& context, std::vector<SvgRenderNodePtr>& out);
    struct InstanceInherited;
    // The runs that draw in the text's own style take style instead; inside
    // a use (instance given), runs take the font size, family, weight and
    // style the use passes on where they set none themselves.
    void EmitText(const SvgTextSceneNode& node, const SvgSceneStyle& style, const InstanceInherited* instance,
                  ItemList& items, float opacity, const SvgMatrix& world);
    SvgRenderNodeList WalkImage(const SvgImageSceneNode& image, const SvgMatrix& world);
    // An image fitted into its viewport and clipped to it: a raster as an
    // image fill, an SVG document as its own plan's nodes. Failures are
    // noted.
    SvgRenderNodeList PlaceImage(const std::string& href, const ImageBox& box, std::string_view aspect, bool smooth,
                                 const SvgMatrix& world);
    // What the filter's feImage primitives draw: an element as a use
    // would, moved to the subregion's corner, or an image fitted into the
    // subregion.
    SharedList<SvgRenderNodeList> FilterImages(const SvgSceneFilterCommand& filter, const SvgMatrix& world);
    std::optional<SvgSceneTextPathPlacement> BuildPathPlacement(const SvgTextSceneNode& node, const SvgTextRun& run,
                                                                const SvgMatrix& world);
    // What a use draws: its target walked like any content, so the
    // target's own opacity, clip, mask, blend and filter apply, placed at
    // the use's position and symbol viewport. References back into the
    // chain of uses being expanded, chains deeper than a fixed depth and
    // expansions beyond the item budget are cut with a note.
    SvgRenderNodeList WalkInstance(const SvgUseSceneNode& use, float inherited, const SvgMatrix& world);
    // Whether the element with this id holds, directly or through the
    // uses it holds, a use of itself: each of its uses would then draw
    // without end, so none draws.
    bool RefersToItself(const std::string& id);
    // The view box of a symbol fitted into the use's viewport, and the
    // viewport as a clip (within the use's own clip); identity and the clip
    // unchanged for other targets.
    SvgMatrix SymbolViewport(const SvgSceneNode& target, const SvgUseSceneNode& use) const;
    ClipResult SymbolClip(const SvgUseSceneNode& use, const SvgMatrix& world, const ClipResult& clip) const;
    // A nested svg target placed anew for the width or height of the use
    // (its cut left to SymbolClip); nothing for other targets or uses
    // without a size.
    std::shared_ptr<const SvgGroupSceneNode> ResizedViewport(const SvgSceneNode& target,
                                                             const SvgUseSceneNode& use) const;
    // The use's user space and the box of what it draws: its context.
    SvgScenePaintPlace UsePlace(const SvgUseSceneNode& use, const SvgMatrix& world) const;
    void CollectIds(const SvgSceneNode& root, const SvgMatrix& placement);

    // References cut because they loop back on themselves; reported
    // whether or not the resource still resolves.
    void NoteCycles();
    std::vector<std::string> gradientLoops_;
    std::vector<std::string> cycleNotes_;
    std::vector<std::string> unsupported_;
    std::set<std::string> reportedKeys_;
    std::unordered_map<std::string, SvgMatrix> idTransforms_;
    std::unordered_map<std::string, const SvgSceneNode*> idNodes_;
    // The targets of the uses being expanded, outermost first.
    std::vector<std::string> instanceChain_;
    std::unordered_map<std::string, bool> selfReferring_;
    // The masks whose content is being resolved, outermost first.
    std::vector<std::string> maskChain_;
    // The filters whose feImage content is being walked, outermost first.
    std::vector<std::string> filterChain_;
    // The patterns whose tiles are being planned, outermost first, and the
    // tiles this plan has laid out.
    std::vector<std::string> patternChain_;
    size_t tilesPlanned_ = 0;
    // The markers whose content is being planned, outermost first.
    std::vector<std::string> markerChain_;
    // Inside a use: the style each enclosing node of the instance draws
    // with, and the use's own (the context of context-fill and
    // context-stroke), innermost last.
    std::vector<SvgSceneStyle> instanceStyles_, instanceContexts_;
    // Where the context paints of each use being expanded lie.
    std::vector<SvgScenePaintPlace> instancePlaces_;
    // Inside a use: the colour each enclosing node of the instance has,
    // which of its paints name it and its font, innermost last. The
    // content takes them from the use, not from where it is written.
    // Hidden: the visibility passed on hides. A use that draws at all is
    // visible where it stands, so its content starts from visible. The
    // font's names lie in the scene's nodes.
    struct InstanceInherited {
        ColorPtr Color;
        uint8_t Paints = 0;
        float FontSize = 16;
        bool Hidden = false;
        const std::string* FontFamily = nullptr;
        const std::string* FontWeight = nullptr;
        const std::string* FontStyle = nullptr;
    };
    std::vector<InstanceInherited> instanceInherited_;
    static InstanceInherited OwnInherited(const SvgSceneNode& node) {
        const SvgFontFace& face = node.FaceOrDefault();
        return {node.CurrentColor, node.ColorPaints, node.EmSize, false, &face.Family, &face.Weight, &face.Style};
    }
    InstanceInherited InheritedInInstance(const SvgSceneNode& node) const;
    static SvgSceneStyle WithColor(const SvgSceneStyle& style, const InstanceInherited& color);
    SvgRenderContext context_;
    size_t emitted_ = 0;
    bool overBudget_ = false;
};

}  // namespace zamo::svg::SvgSceneRenderer::Detail

#pragma once

#include <map>
#include <set>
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

class PlanBuilder {
public:
    explicit PlanBuilder(const SvgSceneDocument& document);
    PlanBuilder(const PlanBuilder&) = delete;

    SvgRenderPlanPtr Build(const SvgMatrix& placement);

    // Per-shape half.
    void EmitGeometry(const SvgSceneNode& node, const SvgSceneStyle& style, ItemList& items, float opacity,
                      const SvgMatrix& world);
    SvgPaint ResolvePaint(const SvgPaint& paint, const SvgSceneNode& node);
    ClipResult ResolveClip(const std::optional<std::string>& id, const SvgMatrix& world);
    std::optional<SvgSceneMaskCommand> ResolveMask(const std::optional<std::string>& id, const SvgMatrix& world);
    std::optional<SvgSceneFilterCommand> ResolveFilterCommand(const SvgSceneNode& node, const SvgSceneDrawItem& item,
                                                              const SvgMatrix& world);
    void Report(const std::string& key, const std::string& message);

    const SvgSceneNode* FindById(const std::string& id) const;

    const SvgSceneDocument& document;
    SvgGradientMap gradients;
    SvgPatternMap patterns;
    SvgMarkerMap markers;

private:
    SvgRenderNodeList WalkTree(const SvgSceneNode& node, float inherited, const SvgMatrix& parent);
    void EmitText(const SvgTextSceneNode& node, ItemList& items, float opacity, const SvgMatrix& world);
    std::optional<SvgSceneTextPathPlacement> BuildPathPlacement(const SvgTextSceneNode& node, const SvgTextRun& run,
                                                                const SvgMatrix& world);
    void EmitUseInstance(const SvgUseSceneNode& use, ItemList& items, float opacity, const SvgMatrix& world);
    void EmitReferencedContent(const SvgSceneNode& node, ItemList& items, float opacity, const SvgMatrix& m,
                               std::set<std::string>& chain, int depth);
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
    size_t emitted_ = 0;
    bool overBudget_ = false;
};

}  // namespace zamo::svg::SvgSceneRenderer::Detail

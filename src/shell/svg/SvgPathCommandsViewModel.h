#pragma once

// The commands that rework the flat path of an SVG edit session: draw
// order, flip, reverse order, boolean combination, align, distribute and
// simplify over whole sub-paths; scissors, join, open, close, reverse
// direction and segment conversion on the selected sub-path and node; the
// offset, tolerance simplification and curve fit that ask for a number; and
// stroke to path. Also the sub-path and node lists with the gates that
// enable the node commands.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Event.h"
#include "engine/SvgShapeStyle.h"
#include "shell/main/FeatureViewModel.h"
#include "shell/mvvm/Task.h"
#include "shell/preferences/PathNumberDialogViewModel.h"
#include "svg/SvgPath.h"

#define ZAMO_SVG_PATH_COMMANDS(C)                                                                      \
    C(RelayCommand<std::string>, MoveSvgSubPathZOrderCommand, MoveSvgSubPathZOrder, nullptr)           \
    C(RelayCommand<std::string>, FlipSvgSubPathCommand, FlipSvgSubPath, nullptr)                       \
    C(RelayCommand<>, ReverseSvgSubPathOrderCommand, ReverseSvgSubPathOrder, nullptr)                  \
    C(RelayCommand<std::string>, ApplySvgBooleanCommand, ApplySvgBoolean, nullptr)                     \
    C(RelayCommand<std::string>, AlignSvgSubPathsCommand, AlignSvgSubPaths, nullptr)                   \
    C(RelayCommand<std::string>, DistributeSvgSubPathsCommand, DistributeSvgSubPaths, nullptr)         \
    C(RelayCommand<>, SimplifySvgPathCommand, SimplifySvgPath, nullptr)                                \
    C(RelayCommand<>, ScissorsSvgPathAtNodeCommand, ScissorsSvgPathAtNode, nullptr)                    \
    C(RelayCommand<>, JoinSvgSubPathsCommand, JoinSvgSubPaths, nullptr)                                \
    C(RelayCommand<>, OpenSvgSubPathCommand, OpenSvgSubPath, nullptr)                                  \
    C(RelayCommand<>, CloseSvgSubPathCommand, CloseSvgSubPath, nullptr)                                \
    C(RelayCommand<>, ReverseSvgSubPathDirectionCommand, ReverseSvgSubPathDirection, nullptr)          \
    C(RelayCommand<std::string>, ConvertSvgSegmentCommand, ConvertSvgSegment, nullptr)                 \
    C(AsyncRelayCommand<>, OffsetSvgPathCommand, OffsetSvgPath, nullptr)                               \
    C(AsyncRelayCommand<>, SimplifySvgPathWithToleranceCommand, SimplifySvgPathWithTolerance, nullptr) \
    C(AsyncRelayCommand<>, FitCurvesSvgPathCommand, FitCurvesSvgPath, nullptr)                         \
    C(RelayCommand<>, StrokeToPathSvgCommand, StrokeToPathSvg, nullptr)

namespace zamo {

class SvgEditSession;
class SvgEditViewModel;

// One row of the sub-path list.
struct SvgSubPathListItem {
    int32_t Index = 0;
    int32_t NodeCount = 0;
    bool Closed = false;

    // "Path 1 · 5 node(s) · closed"
    std::string Label() const;
    friend bool operator==(const SvgSubPathListItem&, const SvgSubPathListItem&) = default;
};

// One row of the node list of the selected sub-path.
struct SvgNodeListItem {
    int32_t Index = 0;
    svg::SvgSegmentKind SegmentKind = svg::SvgSegmentKind::Line;
    bool HasInControl = false;
    bool HasOutControl = false;

    // "Node 2 · curve"
    std::string Label() const;
    friend bool operator==(const SvgNodeListItem&, const SvgNodeListItem&) = default;
};

class SvgPathCommandsViewModel final : public FeatureViewModel {
public:
    SvgPathCommandsViewModel(EditorContext& context, SvgEditViewModel& svg);
    ~SvgPathCommandsViewModel() override;

    ZAMO_COMMAND_PROPERTIES(ZAMO_SVG_PATH_COMMANDS, SvgPathCommandsViewModel)

public:
    void Register(BindingRegistry& registry) override;
    void Detach() override;

    // ---- The lists ----
    const std::vector<SvgSubPathListItem>& SvgSubPaths() const { return subPaths_; }
    const std::vector<SvgNodeListItem>& SvgNodes() const { return nodes_; }
    // Rebuilds the sub-path rows from the session, keeps the selected index
    // in range, then the node rows.
    void RefreshSvgSubPathList();
    void RefreshSvgNodeList();
    // Announces the mode-level path gates, then the node-command gates, in
    // their fixed order.
    void RaiseSvgDerivedGates();
    void RaiseSvgNodeCommandGates();

    // ---- Gates ----
    bool SvgCanScissorsNode() const;
    bool SvgCanJoinSvgSubPaths() const;
    bool SvgCanOpenSubPath() const;
    bool SvgCanCloseSubPath() const;
    bool SvgCanReverseSubPathDirection() const;
    bool SvgCanConvertSegment() const { return SegmentKindOfSelectedNode().has_value(); }
    bool SvgCanConvertSegmentToLine() const;
    bool SvgCanConvertSegmentToCurve() const;
    bool SvgCanStrokeToPath() const;
    bool CanReshapeFlatPath() const;
    std::optional<svg::SvgSegmentKind> SegmentKindOfSelectedNode() const;
    // The segment that ends at the node (wrapping in a closed sub-path); -1
    // for none.
    static int32_t ArrivalSegmentIndex(const svg::SvgSubPath& subPath, int32_t nodeIndex);

    // ---- Sub-path arrangement ----
    void MoveSvgSubPathZOrder(const std::string& move);
    void FlipSvgSubPath(const std::string& axis);
    void ReverseSvgSubPathOrder();
    void ApplySvgBoolean(const std::string& operation);
    void AlignSvgSubPaths(const std::string& target);
    void DistributeSvgSubPaths(const std::string& axis);
    void SimplifySvgPath();

    // ---- Node commands ----
    void ScissorsSvgPathAtNode();
    void JoinSvgSubPaths();
    void OpenSvgSubPath();
    void CloseSvgSubPath();
    void ReverseSvgSubPathDirection();
    void ConvertSvgSegment(const std::string& kind);

    // ---- The number dialog ----
    Task<> OffsetSvgPath() { return ShowPathNumberDialog(PathNumberOperation::Offset); }
    Task<> SimplifySvgPathWithTolerance() { return ShowPathNumberDialog(PathNumberOperation::Simplify); }
    Task<> FitCurvesSvgPath() { return ShowPathNumberDialog(PathNumberOperation::FitCurves); }
    Task<> ShowPathNumberDialog(PathNumberOperation operation);
    double SuggestedOffsetDistance() const;
    double SuggestedSimplifyTolerance() const;
    double SuggestedFitCurvesTolerance() const;
    void ApplyPathNumberOperation(PathNumberOperation operation, double value);

    // ---- Stroke to path ----
    void StrokeToPathSvg();
    // The stroked session and the filled outline (in the style given) draw
    // the same pixels, within one unit per byte, where the layer shows the
    // shape; otherwise the reason.
    static bool StrokeToPathPreservesPixels(const SvgEditSession& session,
                                            const std::shared_ptr<const svg::SvgPathDocument>& outline,
                                            const SvgShapeStyle& filled, std::string& reason);

private:
    // The open, flat session, or none; a scene session answers with the
    // command's refusal.
    std::shared_ptr<SvgEditSession> FlatSession(std::string_view command);
    std::shared_ptr<SvgEditSession> OpenFlatSession() const;
    const svg::SvgSubPath* SelectedSvgSubPath() const;
    int32_t ResolveSvgTargetSubPath(const SvgEditSession& session) const;
    // Records the arrangement's result; the status tells whether the session
    // took it.
    void FinishArrangement(SvgEditSession& session, const std::shared_ptr<const svg::SvgPathDocument>& document,
                           std::optional<std::string> label, bool refreshList, const std::string& status);
    // Records a node command's result: silent when the session refuses it.
    bool FinishNodeCommand(SvgEditSession& session, const std::shared_ptr<const svg::SvgPathDocument>& document,
                           const std::string& label, const std::string& status);
    bool ReplaceSelectedSubPath(const svg::SvgSubPath& subPath, const std::string& label, const std::string& status);
    void OnSvgEditChanged(std::string_view name);

    SvgEditViewModel& svg_;
    std::vector<SvgSubPathListItem> subPaths_;
    std::vector<SvgNodeListItem> nodes_;
    ScopedSubscription svgNotices_;
};

}  // namespace zamo

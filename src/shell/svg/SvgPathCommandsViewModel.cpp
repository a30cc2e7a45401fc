/*
 * Edits the flat path of the open SVG session and keeps the panel's sub-path and node lists in
 * step with it. The session and the selected indices live in SvgEditViewModel; its property
 * notices trigger the list rebuilds and re-announce the command gates. A command parses its text
 * argument, obtains a session without a scene and has the path operations build a new document.
 * Getting the session's own document pointer back is taken as "nothing to do". Other results go
 * through FinishArrangement, FinishNodeCommand or the same steps inline: replace the document,
 * preview it, refresh the lists, announce the change, set the status.
 */
#include "shell/svg/SvgPathCommandsViewModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "document/Layer.h"
#include "engine/SvgEditSession.h"
#include "engine/VectorShapeRasterizer.h"
#include "shell/i18n/I18nService.h"
#include "shell/mvvm/BindingRegistry.h"
#include "shell/startup/ApplicationDialogHost.h"
#include "shell/svg/SvgEditViewModel.h"
#include "svg/PathArrangeOps.h"
#include "svg/PathBooleanOps.h"
#include "svg/PathNodeOps.h"
#include "svg/PathOffsetOps.h"
#include "svg/PathOrderOps.h"
#include "svg/PathTransformOps.h"
#include "svg/SvgFlatDocument.h"

namespace zamo {
namespace {

using DocumentPtr = std::shared_ptr<const svg::SvgPathDocument>;

// Pairs an enum value with its text name, so one table serves both parsing a command parameter and
// wording a status message.
template <typename E>
struct Member {
    std::string_view Name;
    E Value;
};

// A member by its name in any letter case, or by its number.
template <typename E, size_t N>
std::optional<E> ParseMember(std::string_view text, const Member<E> (&members)[N]) {
    // The number is compared as canonical decimal text, so for a value of 1 "1" matches while "01"
    // or " 1" does not. The first match in table order wins.
    for (const Member<E>& m : members)
        if (EqualsIgnoreCase(text, m.Name) || text == std::to_string(static_cast<int32_t>(m.Value))) return m.Value;
    // Callers treat an empty result as "ignore the command", or replace it with a default as the
    // arrange reference does.
    return std::nullopt;
}

// Reverse lookup of ParseMember. The view refers to the table's string literals, so it stays valid
// after the call; a value missing from the table gives an empty view.
template <typename E, size_t N>
std::string_view MemberName(E value, const Member<E> (&members)[N]) {
    for (const Member<E>& m : members)
        if (m.Value == value) return m.Name;
    return {};
}

// These tables define which parameters the commands accept. Their names also end up in status
// texts such as "Aligned Left (Page)", so renaming an entry changes both the accepted input and
// the wording.
constexpr Member<svg::SvgFlipAxis> FlipAxes[] = {{"Horizontal", svg::SvgFlipAxis::Horizontal},
                                                 {"Vertical", svg::SvgFlipAxis::Vertical}};
constexpr Member<svg::SvgBooleanOp> BooleanOps[] = {{"Union", svg::SvgBooleanOp::Union},
                                                    {"Intersect", svg::SvgBooleanOp::Intersect},
                                                    {"Subtract", svg::SvgBooleanOp::Subtract},
                                                    {"Exclude", svg::SvgBooleanOp::Exclude}};
constexpr Member<svg::SvgAlignTarget> AlignTargets[] = {{"Left", svg::SvgAlignTarget::Left},
                                                        {"HorizontalCenter", svg::SvgAlignTarget::HorizontalCenter},
                                                        {"Right", svg::SvgAlignTarget::Right},
                                                        {"Top", svg::SvgAlignTarget::Top},
                                                        {"VerticalCenter", svg::SvgAlignTarget::VerticalCenter},
                                                        {"Bottom", svg::SvgAlignTarget::Bottom}};
// The names have to match the strings offered as SvgArrangeReferenceModes in Register. A mode that
// matches no name or number here is silently treated as Page by align and distribute. The order of
// entries does not matter for the lookup by name.
constexpr Member<svg::SvgArrangeReference> References[] = {{"Combined", svg::SvgArrangeReference::Combined},
                                                           {"Page", svg::SvgArrangeReference::Page},
                                                           {"First", svg::SvgArrangeReference::First},
                                                           {"Last", svg::SvgArrangeReference::Last}};
constexpr Member<svg::SvgDistributeAxis> DistributeAxes[] = {{"Horizontal", svg::SvgDistributeAxis::Horizontal},
                                                             {"Vertical", svg::SvgDistributeAxis::Vertical}};
// Quadratic parses as a valid name, yet ConvertSvgSegment turns it down: a segment can be
// converted to a line or a cubic.
constexpr Member<svg::SvgSegmentKind> SegmentKinds[] = {{"Line", svg::SvgSegmentKind::Line},
                                                        {"Cubic", svg::SvgSegmentKind::Cubic},
                                                        {"Quadratic", svg::SvgSegmentKind::Quadratic}};

// Appended to the command's name by FlatSession, hence the leading space: "Flip" becomes "Flip
// works on a flat path; use the object tools for this object".
constexpr std::string_view FlatOnly = " works on a flat path; use the object tools for this object";

// The larger side of the box over every point and present handle; 0 for an
// empty document.
float Extent(const svg::SvgPathDocument& document) {
    // Each side is clamped at 0 before the larger is taken, so inverted bounds cannot yield a
    // negative extent. A box of 40 by 100 units gives 100.
    const svg::SvgBounds box = svg::SvgGeometry::GetBounds(*document.SubPaths);
    return std::max(std::max(0.0f, box.MaxX - box.MinX), std::max(0.0f, box.MaxY - box.MinY));
}

// The style of the first sub-path that has one.
const svg::SvgStyle* FirstFlatStyle(const svg::SvgPathDocument& document) {
    // The pointer refers into the document and is valid as long as that document is alive. Later
    // sub-paths with a different style are not consulted.
    for (const svg::SvgSubPath& subPath : *document.SubPaths)
        if (subPath.Style) return subPath.Style.get();
    return nullptr;
}

}  // namespace

// Index is zero-based and shown one-based: the item with Index 0 and four nodes is numbered 1 in
// the text.
std::string SvgSubPathListItem::Label() const {
    return I18n::T(Closed ? "Code.SvgSummary.SubPathClosed" : "Code.SvgSummary.SubPathOpen", Index + 1, NodeCount);
}

// The wording follows the segment kind stored on the node, with everything that is neither cubic
// nor quadratic labelled as a line. The number shown is Index + 1.
std::string SvgNodeListItem::Label() const {
    const char* key = SegmentKind == svg::SvgSegmentKind::Cubic       ? "Code.SvgSummary.NodeCurve"
                      : SegmentKind == svg::SvgSegmentKind::Quadratic ? "Code.SvgSummary.NodeQuad"
                                                                      : "Code.SvgSummary.NodeLine";
    return I18n::T(key, Index + 1);
}

// The command definition macro below is expanded for this owner, so the name must be set before it
// and is undefined right after, leaving it free for other uses.
#define ZAMO_COMMAND_OWNER SvgPathCommandsViewModel
ZAMO_DEFINE_COMMANDS(ZAMO_SVG_PATH_COMMANDS)
#undef ZAMO_COMMAND_OWNER

SvgPathCommandsViewModel::SvgPathCommandsViewModel(EditorContext& context, SvgEditViewModel& svg)
    : FeatureViewModel(context), svg_(svg) {
    // The handler captures this, so the subscription is held in a member and ends with the view
    // model or earlier through Detach.
    svgNotices_ = ScopedSubscription(svg_.PropertyChanged, [this](std::string_view name) { OnSvgEditChanged(name); });
}

SvgPathCommandsViewModel::~SvgPathCommandsViewModel() = default;

// Assigning an empty subscription drops the old one. From then on the lists and gates no longer
// follow the edit view model by themselves.
void SvgPathCommandsViewModel::Detach() { svgNotices_ = {}; }

void SvgPathCommandsViewModel::Register(BindingRegistry& registry) {
    using V = BindingValue;
    // Commands are registered first, then the values the panel reads. The computed values are
    // evaluated when asked for, so each depends on a matching OnPropertyChanged call elsewhere in
    // this class to be read again after a change.
    registry.AddCommands(*this);
    // Works for both row types because each has a Label method. The lambda captures nothing, so
    // the computed values can hold copies of it.
    auto labels = [](const auto& rows) {
        std::vector<std::string> list;
        list.reserve(rows.size());
        for (const auto& row : rows) list.push_back(row.Label());
        return list;
    };
    registry.AddComputed("SvgSubPaths", [this, labels] { return V(labels(subPaths_)); });
    registry.AddComputed("SvgNodes", [this, labels] { return V(labels(nodes_)); });
    registry.AddComputed("SvgArrangeReferenceModes", [] {
        return V(std::vector<std::string>{"Page", "First", "Last", "Combined"});
    });
    // Reordering needs two sub-paths or more. The same name is announced from OnSvgEditChanged and
    // RaiseSvgDerivedGates.
    registry.AddComputed("SvgCanReorder", [this] {
        const auto session = OpenFlatSession();
        return V(session && session->SubPathCount() >= 2);
    });
    registry.AddComputed("SvgCanScissorsNode", [this] { return V(SvgCanScissorsNode()); });
    registry.AddComputed("SvgCanJoinSvgSubPaths", [this] { return V(SvgCanJoinSvgSubPaths()); });
    registry.AddComputed("SvgCanOpenSubPath", [this] { return V(SvgCanOpenSubPath()); });
    registry.AddComputed("SvgCanCloseSubPath", [this] { return V(SvgCanCloseSubPath()); });
    registry.AddComputed("SvgCanReverseSubPathDirection", [this] { return V(SvgCanReverseSubPathDirection()); });
    registry.AddComputed("SvgCanConvertSegment", [this] { return V(SvgCanConvertSegment()); });
    registry.AddComputed("SvgCanConvertSegmentToLine", [this] { return V(SvgCanConvertSegmentToLine()); });
    registry.AddComputed("SvgCanConvertSegmentToCurve", [this] { return V(SvgCanConvertSegmentToCurve()); });
    registry.AddComputed("SvgCanStrokeToPath", [this] { return V(SvgCanStrokeToPath()); });
}

// Three notices matter, from widest to narrowest effect: a session or mode change rebuilds both
// lists, a new sub-path rebuilds the node list, and a new node re-evaluates just the gates.
void SvgPathCommandsViewModel::OnSvgEditChanged(std::string_view name) {
    // Every session change and mode change announces the summary line, so
    // the lists follow edits made anywhere.
    if (name == "SvgModeStatusText") {
        RefreshSvgSubPathList();
        OnPropertyChanged("SvgCanReorder");
    } else if (name == "SvgSelectedSubPathIndex") {
        // The nodes belong to the selected sub-path, so the list is rebuilt before the gates are
        // announced. The rebuild can also move the selected node, which the gates read.
        RefreshSvgNodeList();
        RaiseSvgNodeCommandGates();
    } else if (name == "SvgSelectedNodeIndex") {
        RaiseSvgNodeCommandGates();
    }
}

// ---- Lists and gates ----

void SvgPathCommandsViewModel::RefreshSvgSubPathList() {
    // Cleared before the session is looked up, so with no session the panel gets an empty list
    // rather than the previous path's rows.
    subPaths_.clear();
    const auto session = svg_.ActiveSvgSession();
    if (session) {
        const auto& list = *session->Document()->SubPaths;
        for (size_t i = 0; i < list.size(); ++i)
            subPaths_.push_back({static_cast<int32_t>(i), static_cast<int32_t>(list[i].NodeCount()), list[i].Closed});
        // Pulls a selection beyond the end back to the last row. With three sub-paths, index 5
        // becomes 2; with none, index 0 becomes -1, meaning no selection. An index already at -1
        // is left alone.
        const auto count = static_cast<int32_t>(subPaths_.size());
        if (svg_.SvgSelectedSubPathIndex() >= count) svg_.SetSvgSelectedSubPathIndex(count - 1);
    }
    // Announced after the rows and the selection are final. The node list comes last because it
    // depends on the clamped sub-path index.
    OnPropertyChanged("SvgSubPaths");
    RefreshSvgNodeList();
}

// Fills the node rows of the selected sub-path and brings the selected node back into range.
// Without a session or a valid sub-path the list stays empty and the node selection becomes -1.
void SvgPathCommandsViewModel::RefreshSvgNodeList() {
    nodes_.clear();
    const auto session = svg_.ActiveSvgSession();
    const int32_t selected = svg_.SvgSelectedSubPathIndex();
    // The sign test comes before the cast: -1 converted to size_t would be a huge number, and the
    // range test alone would then be hiding the "nothing selected" case.
    if (session && selected >= 0 && static_cast<size_t>(selected) < session->SubPathCount()) {
        const auto& nodes = *(*session->Document()->SubPaths)[static_cast<size_t>(selected)].Nodes;
        for (size_t j = 0; j < nodes.size(); ++j)
            nodes_.push_back({static_cast<int32_t>(j), nodes[j].SegmentKind, nodes[j].InControl.has_value(),
                              nodes[j].OutControl.has_value()});
        // The node selection survives a rebuild where possible. If a path shrinks from six nodes
        // to four, index 5 becomes 3, while index 2 stays as it is.
        const auto count = static_cast<int32_t>(nodes_.size());
        if (svg_.SvgSelectedNodeIndex() >= count) svg_.SetSvgSelectedNodeIndex(count - 1);
    } else if (svg_.SvgSelectedNodeIndex() != -1) {
        svg_.SetSvgSelectedNodeIndex(-1);
    }
    OnPropertyChanged("SvgNodes");
}

// Used when the geometry changed without the sub-path list being rebuilt, as after a segment
// conversion. It announces the path-wide gates, then those depending on the selected node.
void SvgPathCommandsViewModel::RaiseSvgDerivedGates() {
    for (std::string_view name : {"SvgCanUseFlatPathTools", "SvgCanReorder", "SvgCanEditPathNodes"})
        OnPropertyChanged(name);
    RaiseSvgNodeCommandGates();
}

// These gates are recomputed from the selection and the document each time they are read, so this
// just tells bound controls to read them again. A new gate that depends on the selected node
// belongs in this list too.
void SvgPathCommandsViewModel::RaiseSvgNodeCommandGates() {
    for (std::string_view name : {"SvgCanScissorsNode", "SvgCanJoinSvgSubPaths", "SvgCanOpenSubPath",
                                  "SvgCanCloseSubPath", "SvgCanReverseSubPathDirection", "SvgCanConvertSegment",
                                  "SvgCanConvertSegmentToLine", "SvgCanConvertSegmentToCurve", "SvgCanStrokeToPath"})
        OnPropertyChanged(name);
}

// The silent precondition test behind the gates and node commands: a session that exists, is not
// closed and has no scene. FlatSession makes the same test but reports a status message when a
// scene is in the way.
std::shared_ptr<SvgEditSession> SvgPathCommandsViewModel::OpenFlatSession() const {
    auto session = svg_.ActiveSvgSession();
    return session && !session->IsClosed() && !session->Scene() ? session : nullptr;
}

// Null unless an open flat session has a sub-path at the selected index. The pointer leads into
// the session's current document, so callers must finish reading it before they replace that
// document. A non-null result also proves that OpenFlatSession succeeds.
const svg::SvgSubPath* SvgPathCommandsViewModel::SelectedSvgSubPath() const {
    const auto session = OpenFlatSession();
    const int32_t index = svg_.SvgSelectedSubPathIndex();
    if (!session || index < 0 || static_cast<size_t>(index) >= session->SubPathCount()) return nullptr;
    return &(*session->Document()->SubPaths)[static_cast<size_t>(index)];
}

// Finds the segment that ends at a node, or -1 if there is none. Segment i runs from node i to the
// next node, so in an open path node 2 is reached by segment 1 and node 0 by nothing. In a closed
// path of four nodes, node 0 is reached by segment 3, the closing one.
int32_t SvgPathCommandsViewModel::ArrivalSegmentIndex(const svg::SvgSubPath& subPath, int32_t nodeIndex) {
    const auto count = static_cast<int32_t>(subPath.NodeCount());
    if (nodeIndex < 0 || nodeIndex >= count) return -1;
    // Adding count before subtracting 1 keeps the left side of the remainder from going negative
    // at node 0, where C++ would otherwise give -1.
    if (subPath.Closed) return (count + nodeIndex - 1) % count;
    return nodeIndex - 1;
}

// Asks the real cutting operation whether it would yield pieces, so the gate and
// ScissorsSvgPathAtNode follow the same rule. The cost is a trial cut each time the gate is read.
bool SvgPathCommandsViewModel::SvgCanScissorsNode() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    const int32_t node = svg_.SvgSelectedNodeIndex();
    return subPath && node >= 0 && static_cast<size_t>(node) < subPath->NodeCount() &&
           !svg::PathNodeOps::ScissorsAtNode(*subPath, node).empty();
}

bool SvgPathCommandsViewModel::SvgCanJoinSvgSubPaths() const {
    const auto session = OpenFlatSession();
    const int32_t index = svg_.SvgSelectedSubPathIndex();
    // The partner is the next sub-path in the list, so the last one cannot be joined. Written as
    // index + 1 >= count, the test also holds for an empty document.
    if (!session || index < 0 || static_cast<size_t>(index) + 1 >= session->SubPathCount()) return false;
    const auto& list = *session->Document()->SubPaths;
    // Both sides must be open and have at least two nodes, so that each has two distinct ends.
    const auto joinable = [](const svg::SvgSubPath& s) { return !s.Closed && s.NodeCount() > 1; };
    return joinable(list[static_cast<size_t>(index)]) && joinable(list[static_cast<size_t>(index) + 1]);
}

bool SvgPathCommandsViewModel::SvgCanOpenSubPath() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    return subPath && subPath->Closed && subPath->NodeCount() > 1;
}

// Asks for three nodes, whereas opening or reversing is enabled from two.
bool SvgPathCommandsViewModel::SvgCanCloseSubPath() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    return subPath && !subPath->Closed && subPath->NodeCount() > 2;
}

bool SvgPathCommandsViewModel::SvgCanReverseSubPathDirection() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    return subPath && subPath->NodeCount() > 1;
}

// Gives the kind of the segment arriving at the selected node. It is empty when no segment
// arrives, for example at the first node of an open path, so both conversion gates are then off.
std::optional<svg::SvgSegmentKind> SvgPathCommandsViewModel::SegmentKindOfSelectedNode() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    if (!subPath) return std::nullopt;
    const int32_t segmentIndex = ArrivalSegmentIndex(*subPath, svg_.SvgSelectedNodeIndex());
    svg::PathNodeOps::Segment segment;
    if (segmentIndex < 0 || !svg::PathNodeOps::TryGetSegment(*subPath, segmentIndex, segment)) return std::nullopt;
    return segment.Kind;
}

// Curves of either kind, cubic or quadratic, can be straightened.
bool SvgPathCommandsViewModel::SvgCanConvertSegmentToLine() const {
    const auto kind = SegmentKindOfSelectedNode();
    return kind && *kind != svg::SvgSegmentKind::Line;
}

// Only a straight segment qualifies here, so a quadratic one enables the conversion to a line but
// not this one.
bool SvgPathCommandsViewModel::SvgCanConvertSegmentToCurve() const {
    const auto kind = SegmentKindOfSelectedNode();
    return kind && *kind == svg::SvgSegmentKind::Line;
}

bool SvgPathCommandsViewModel::SvgCanStrokeToPath() const {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    // ActiveSvgSession can be dereferenced here because a non-null sub-path already implies an
    // active session; the order of the tests matters.
    return subPath && subPath->NodeCount() >= 2 && svg_.ActiveSvgSession()->Style().Stroke > 0;
}

// Offset, simplify and curve fitting act on the whole document, so this asks for one sub-path at
// least and ignores the selection.
bool SvgPathCommandsViewModel::CanReshapeFlatPath() const {
    const auto session = OpenFlatSession();
    return session && session->SubPathCount() > 0;
}

// ---- Sub-path arrangement ----

std::shared_ptr<SvgEditSession> SvgPathCommandsViewModel::FlatSession(std::string_view command) {
    // With no session or a closed one the command ends without a message; a scene session gets a
    // message naming the command. Either way the caller sees null and returns.
    auto session = svg_.ActiveSvgSession();
    if (!session || session->IsClosed()) return nullptr;
    if (session->Scene()) {
        SetStatusMessage(std::string(command) + std::string(FlatOnly));
        return nullptr;
    }
    return session;
}

// Falls back to the last sub-path when the selection is missing or out of range: with three
// sub-paths, -1 and 7 both give 2. An empty document gives 0, which is not a valid index, so
// callers check the count first.
int32_t SvgPathCommandsViewModel::ResolveSvgTargetSubPath(const SvgEditSession& session) const {
    const auto count = static_cast<int32_t>(session.SubPathCount());
    if (count == 0) return 0;
    const int32_t selected = svg_.SvgSelectedSubPathIndex();
    return selected >= 0 && selected < count ? selected : count - 1;
}

void SvgPathCommandsViewModel::FinishArrangement(SvgEditSession& session, const DocumentPtr& document,
                                                 std::optional<std::string> label, bool refreshList,
                                                 const std::string& status) {
    // A result that writes the markup the session already holds is no edit:
    // saying so beats reporting a change that did not happen.
    if (!session.ReplaceDocument(document, std::move(label))) {
        SetStatusMessage("Nothing changed");
        return;
    }
    // Runs only after the session accepted the document. The list refresh precedes
    // RaiseModeChanged so that listeners find rows and selection already matching the new path,
    // and the status is set last so the command's own message is the one that remains from these
    // steps.
    svg_.PreviewActiveSvgSession(session);
    if (refreshList) RefreshSvgSubPathList();
    svg_.RaiseModeChanged();
    SetStatusMessage(status);
}

// The edit view model performs the move; this adds the list rebuild, since changing the draw order
// changes which row stands at which index.
void SvgPathCommandsViewModel::MoveSvgSubPathZOrder(const std::string& move) {
    svg_.MoveSvgSubPathZOrder(move);
    RefreshSvgSubPathList();
}

void SvgPathCommandsViewModel::FlipSvgSubPath(const std::string& text) {
    const auto axis = ParseMember(text, FlipAxes);
    if (!axis) return;
    const auto session = FlatSession("Flip");
    if (!session) return;
    if (session->SubPathCount() == 0) {
        SetStatusMessage("No subpath to act on");
        return;
    }
    const int32_t target = ResolveSvgTargetSubPath(*session);
    // The centre of the sub-path's own bounds is the fixed point of the flip, so it mirrors in
    // place instead of jumping across the page.
    const svg::SvgPoint centre =
        svg::SvgGeometry::GetBounds({(*session->Document()->SubPaths)[static_cast<size_t>(target)]}).Center();
    // The vertical factor is passed as -sx, so exactly one axis is mirrored: Horizontal scales by
    // -1 and 1, Vertical by 1 and -1.
    const float sx = *axis == svg::SvgFlipAxis::Horizontal ? -1.0f : 1.0f;
    const DocumentPtr flipped = svg::PathTransformOps::ApplyToSubPath(
        session->Document(), target,
        [&](const svg::SvgSubPath& s) { return svg::PathTransformOps::Scale(s, sx, -sx, centre.X, centre.Y); });
    if (flipped == session->Document()) return;
    FinishArrangement(*session, flipped, "Flip subpath", false,
                      "Flipped " + ToLowerInvariant(MemberName(*axis, FlipAxes)));
}

void SvgPathCommandsViewModel::ReverseSvgSubPathOrder() {
    const auto session = FlatSession("Reverse order");
    if (!session) return;
    const DocumentPtr reversed = svg::PathOrderOps::ReverseOrder(session->Document());
    // Reversing fewer than two sub-paths hands back the same document, which gets its own message
    // instead of the general "Nothing changed".
    if (reversed == session->Document()) {
        SetStatusMessage("Nothing to reverse: the path has fewer than two subpaths");
        return;
    }
    FinishArrangement(*session, reversed, "Reverse subpath order", true, "Draw order reversed");
}

void SvgPathCommandsViewModel::ApplySvgBoolean(const std::string& text) {
    const auto op = ParseMember(text, BooleanOps);
    if (!op) return;
    const auto session = FlatSession("Boolean");
    if (!session) return;
    if (session->SubPathCount() < 2) {
        SetStatusMessage("A boolean operation needs at least two subpaths");
        return;
    }
    // The target sub-path is the first operand and all the others together form the second. This
    // matters for Subtract, where the operands are not interchangeable: with sub-path 1 of three
    // selected, 1 is the first operand and 0 and 2 are the second.
    const auto target = static_cast<size_t>(ResolveSvgTargetSubPath(*session));
    const svg::SvgPathDocument& document = *session->Document();
    std::vector<svg::SvgSubPath> others;
    for (size_t i = 0; i < document.SubPaths->size(); ++i)
        if (i != target) others.push_back((*document.SubPaths)[i]);
    std::optional<std::string> reason;
    const DocumentPtr result =
        svg::PathBooleanOps::Apply(svg::PathTransformOps::WithSubPaths(document, {(*document.SubPaths)[target]}),
                                   svg::PathTransformOps::WithSubPaths(document, std::move(others)), *op, reason);
    // A null result means the operation declined. Its reason is shown if it gave one, and the
    // document and selection stay untouched.
    if (!result) {
        SetStatusMessage(reason ? I18n::T("Code.Status.BooleanOperationRefused0", *reason)
                                : std::string("Boolean operation produced no result"));
        return;
    }
    FinishArrangement(*session, result, std::nullopt, true, std::string(MemberName(*op, BooleanOps)) + " applied");
    // The old index may mean nothing in the combined path, so the first sub-path is selected. The
    // pointer test limits this to the case where the session took the result; if it was turned
    // down, the selection is kept.
    if (session->Document() == result) svg_.SetSvgSelectedSubPathIndex(0);
}

void SvgPathCommandsViewModel::AlignSvgSubPaths(const std::string& text) {
    const auto target = ParseMember(text, AlignTargets);
    if (!target) return;
    const auto session = FlatSession("Align");
    if (!session) return;
    const std::string mode = svg_.SvgArrangeReferenceMode();
    // An unknown mode falls back to Page for the calculation.
    const auto reference = ParseMember(mode, References).value_or(svg::SvgArrangeReference::Page);
    const std::string name(MemberName(*target, AlignTargets));
    // At node level the selected node itself is aligned. Unlike the sub-path commands there is no
    // fallback to the last item: both a sub-path and a node must be selected.
    if (svg_.SvgArrangeNodeLevel()) {
        const int32_t subPath = svg_.SvgSelectedSubPathIndex(), node = svg_.SvgSelectedNodeIndex();
        if (subPath < 0 || node < 0) {
            SetStatusMessage("Select a node to align");
            return;
        }
        const DocumentPtr aligned =
            svg::PathArrangeOps::AlignNode(session->Document(), subPath, node, *target, reference);
        if (aligned == session->Document()) {
            SetStatusMessage("Nothing to align: the node already sits there");
            return;
        }
        FinishArrangement(*session, aligned, "Align node", false, "Aligned node " + name);
        return;
    }
    const DocumentPtr aligned = svg::PathArrangeOps::Align(session->Document(), *target, reference);
    // An unchanged document has two explanations, told apart by the sub-path count: with two or
    // more they are already aligned, otherwise there are too few to align.
    if (aligned == session->Document()) {
        SetStatusMessage(session->SubPathCount() >= 2 ? "Nothing to align: the subpaths already sit there"
                                                      : "Nothing to align: the path needs at least two subpaths");
        return;
    }
    FinishArrangement(*session, aligned, "Align subpaths", false, "Aligned " + name + " (" + mode + ")");
}

void SvgPathCommandsViewModel::DistributeSvgSubPaths(const std::string& text) {
    const auto axis = ParseMember(text, DistributeAxes);
    if (!axis) return;
    const auto session = FlatSession("Distribute");
    if (!session) return;
    const std::string mode = svg_.SvgArrangeReferenceMode();
    const auto reference = ParseMember(mode, References).value_or(svg::SvgArrangeReference::Page);
    const std::string name(MemberName(*axis, DistributeAxes));
    // At node level the anchors of the selected sub-path are spaced along the axis. The reference
    // mode plays no part there, which is why First and Last are refused further down, for
    // sub-paths alone.
    if (svg_.SvgArrangeNodeLevel()) {
        const int32_t subPath = svg_.SvgSelectedSubPathIndex();
        if (subPath < 0 || svg_.SvgSelectedNodeIndex() < 0) {
            SetStatusMessage("Select a node to space its path");
            return;
        }
        std::optional<std::string> message;
        const DocumentPtr spaced = svg::PathArrangeOps::DistributeNodes(session->Document(), subPath, *axis, message);
        // The message from the operation takes precedence over the pointer test, so a specific
        // refusal is not hidden behind the general "already sit evenly".
        if (message && !message->empty()) {
            SetStatusMessage(*message);
            return;
        }
        if (spaced == session->Document()) {
            SetStatusMessage("Nothing to space: the anchors already sit evenly");
            return;
        }
        FinishArrangement(*session, spaced, "Space anchors", false, "Spaced anchors " + name);
        return;
    }
    // First and Last name a single sub-path, which gives an edge to align to but no range to
    // spread over.
    if (reference == svg::SvgArrangeReference::First || reference == svg::SvgArrangeReference::Last) {
        SetStatusMessage("Distribute uses Page or Combined; First and Last anchor an align");
        return;
    }
    const DocumentPtr spread = svg::PathArrangeOps::Distribute(session->Document(), *axis, reference);
    if (spread == session->Document()) {
        SetStatusMessage(session->SubPathCount() < 3 ? "Nothing to distribute: the path needs at least three subpaths"
                         : reference == svg::SvgArrangeReference::Page
                             ? "Nothing to distribute: the subpaths already span the page"
                             : "Nothing to distribute: the subpaths already sit evenly");
        return;
    }
    FinishArrangement(*session, spread, "Distribute subpaths", false, "Distributed " + name + " (" + mode + ")");
}

void SvgPathCommandsViewModel::SimplifySvgPath() {
    const auto session = FlatSession("Simplify");
    if (!session) return;
    const float extent = Extent(*session->Document());
    // The tolerance scales with the drawing: 0.5 percent of the larger side, so a path 200 units
    // wide is simplified with a tolerance of 1. A path with no extent uses 0.
    const float tolerance = extent > 0 ? extent * 0.005f : 0.0f;
    const DocumentPtr simplified = svg::PathBooleanOps::Simplify(session->Document(), tolerance);
    if (simplified == session->Document()) {
        SetStatusMessage("Nothing to simplify: no redundant nodes found");
        return;
    }
    FinishArrangement(*session, simplified, "Simplify path", true, "Path simplified");
}

// ---- Node commands ----

bool SvgPathCommandsViewModel::FinishNodeCommand(SvgEditSession& session, const DocumentPtr& document,
                                                 const std::string& label, const std::string& status) {
    // Returns false without a message when the session declines the document, unlike
    // FinishArrangement, which says "Nothing changed". On success the sub-path list is rebuilt
    // each time, since most callers alter node counts, closure or the number of sub-paths.
    if (!session.ReplaceDocument(document, label)) return false;
    svg_.PreviewActiveSvgSession(session);
    RefreshSvgSubPathList();
    svg_.RaiseModeChanged();
    SetStatusMessage(status);
    return true;
}

bool SvgPathCommandsViewModel::ReplaceSelectedSubPath(const svg::SvgSubPath& subPath, const std::string& label,
                                                      const std::string& status) {
    // Swaps in a single sub-path at the selected index and leaves the others as they were. The
    // replacement is complete before the session's document changes, so it may have been computed
    // from a SelectedSvgSubPath pointer.
    const auto session = OpenFlatSession();
    return session &&
           FinishNodeCommand(
               *session, svg::PathNodeOps::ReplaceSubPath(session->Document(), svg_.SvgSelectedSubPathIndex(), subPath),
               label, status);
}

void SvgPathCommandsViewModel::ScissorsSvgPathAtNode() {
    const auto session = OpenFlatSession();
    if (!session || !SvgCanScissorsNode()) return;
    // The cast is safe after the gate, which has confirmed that the selected index lies inside the
    // document.
    const auto index = static_cast<size_t>(svg_.SvgSelectedSubPathIndex());
    const std::vector<svg::SvgSubPath> pieces =
        svg::PathNodeOps::ScissorsAtNode((*session->Document()->SubPaths)[index], svg_.SvgSelectedNodeIndex());
    if (pieces.empty()) {
        SetStatusMessage("Scissors needs an interior node of an open path, or any node of a closed one");
        return;
    }
    std::vector<svg::SvgSubPath> list(session->Document()->SubPaths->begin(), session->Document()->SubPaths->end());
    // The cut sub-path is removed and its pieces go in at the same position, which keeps the draw
    // order. Cutting index 1 of [A, B, C] into two gives [A, B1, B2, C].
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), pieces.begin(), pieces.end());
    const auto cut = svg::PathTransformOps::WithSubPaths(*session->Document(), std::move(list));
    // One piece means a closed path was opened, two or more that it was divided. The node
    // selection is dropped only after a successful edit, because the old index no longer names the
    // same node.
    if (FinishNodeCommand(*session, cut, "Scissors at node",
                          pieces.size() == 1 ? "Path opened at node" : "Path cut at node"))
        svg_.SetSvgSelectedNodeIndex(-1);
}

void SvgPathCommandsViewModel::JoinSvgSubPaths() {
    const auto session = OpenFlatSession();
    if (!session || !SvgCanJoinSvgSubPaths()) return;
    const auto index = static_cast<size_t>(svg_.SvgSelectedSubPathIndex());
    std::vector<svg::SvgSubPath> list(session->Document()->SubPaths->begin(), session->Document()->SubPaths->end());
    // The joined path takes the lower position before its partner is erased; erasing first would
    // lose the second operand. Joining index 0 of [A, B, C] gives [AB, C], with the selection
    // still on the joined path.
    list[index] = svg::PathNodeOps::JoinSubPaths(list[index], list[index + 1]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    FinishNodeCommand(*session, svg::PathTransformOps::WithSubPaths(*session->Document(), std::move(list)),
                      "Join subpaths", "Subpaths joined");
}

void SvgPathCommandsViewModel::OpenSvgSubPath() {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    if (!subPath || !subPath->Closed) return;
    ReplaceSelectedSubPath(svg::PathNodeOps::OpenSubPath(*subPath), "Open subpath", "Subpath opened");
}

void SvgPathCommandsViewModel::CloseSvgSubPath() {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    if (!subPath || subPath->Closed) return;
    // Compared by value, so a path that the operation returns unchanged creates no edit.
    const svg::SvgSubPath closed = svg::PathNodeOps::CloseSubPath(*subPath, 0.001f);
    if (closed == *subPath) return;
    ReplaceSelectedSubPath(closed, "Close subpath", "Subpath closed");
}

void SvgPathCommandsViewModel::ReverseSvgSubPathDirection() {
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    if (!subPath) return;
    // Turns around the order of nodes within the selected sub-path. ReverseSvgSubPathOrder is the
    // other reversal: it changes the draw order of the sub-paths and leaves each one's direction
    // alone.
    ReplaceSelectedSubPath(svg::SvgGeometry::Reverse(*subPath), "Reverse subpath direction", "Direction reversed");
}

void SvgPathCommandsViewModel::ConvertSvgSegment(const std::string& text) {
    const auto kind = ParseMember(text, SegmentKinds);
    const svg::SvgSubPath* subPath = SelectedSvgSubPath();
    if (!kind || *kind == svg::SvgSegmentKind::Quadratic || !subPath || !SvgCanConvertSegment()) return;
    // The user picks a node, but the operation works on a segment, so the node index is translated
    // to the segment arriving there. The result is a separate value and does not rely on the old
    // document after the replacement.
    const svg::SvgSubPath converted =
        svg::PathNodeOps::ConvertSegment(*subPath, ArrivalSegmentIndex(*subPath, svg_.SvgSelectedNodeIndex()), *kind);
    if (converted == *subPath) {
        SetStatusMessage("Segment already has that kind");
        return;
    }
    // Cannot be null here: the sub-path found above came from an open flat session.
    const auto session = OpenFlatSession();
    if (!session->ReplaceDocument(
            svg::PathNodeOps::ReplaceSubPath(session->Document(), svg_.SvgSelectedSubPathIndex(), converted),
            "Convert segment"))
        return;
    svg_.PreviewActiveSvgSession(*session);
    // A conversion keeps the number and order of sub-paths, so just the node rows are rebuilt. The
    // gates follow explicitly because the line and curve conversions swap availability.
    RefreshSvgNodeList();
    RaiseSvgDerivedGates();
    svg_.RaiseModeChanged();
    SetStatusMessage(*kind == svg::SvgSegmentKind::Line ? "Segment straightened" : "Segment curved");
}

// ---- The number dialog ----

double SvgPathCommandsViewModel::SuggestedOffsetDistance() const {
    const auto session = svg_.ActiveSvgSession();
    const float extent = session ? Extent(*session->Document()) : 0.0f;
    // Five percent of the larger side, but at least 0.5: an extent of 100 suggests 5, while an
    // extent of 4 would give 0.2 and is raised to 0.5. Without a session or any extent the
    // suggestion is 8.
    return extent > 0 ? std::max(0.5, static_cast<double>(extent * 0.05f)) : 8.0;
}

double SvgPathCommandsViewModel::SuggestedSimplifyTolerance() const {
    const auto session = svg_.ActiveSvgSession();
    const float extent = session ? Extent(*session->Document()) : 0.0f;
    // The same 0.5 percent as the direct simplify command, so the dialog opens with the value that
    // command would use. The fallback differs: 1 here, 0 there.
    return extent > 0 ? static_cast<double>(extent * 0.005f) : 1.0;
}

double SvgPathCommandsViewModel::SuggestedFitCurvesTolerance() const { return SuggestedSimplifyTolerance(); }

// Opens the dialog for one of the three number operations after checking for an editable path and
// a dialog host. The suggestion is computed once, before it opens; the edit itself happens in the
// Applied callback.
Task<> SvgPathCommandsViewModel::ShowPathNumberDialog(PathNumberOperation operation) {
    if (!CanReshapeFlatPath()) {
        SetStatusMessage("Offset and reshaping need an editable flat path");
        co_return;
    }
    IApplicationDialogHost* const dialogs = Context().DialogHost();
    if (!dialogs) {
        SetStatusMessage("The path number dialog needs a dialog host in this environment");
        co_return;
    }
    const double suggested = operation == PathNumberOperation::Offset     ? SuggestedOffsetDistance()
                             : operation == PathNumberOperation::Simplify ? SuggestedSimplifyTolerance()
                                                                          : SuggestedFitCurvesTolerance();
    auto model = std::make_shared<PathNumberDialogViewModel>(operation, suggested);
    // The session active when the user applies is the one edited; nothing
    // happens once the editor is gone.
    model->Applied = [this, operation, alive = Context().Alive()](double value) {
        if (*alive) ApplyPathNumberOperation(operation, value);
    };
    // The coroutine holds its own reference to the model while the dialog is shown.
    co_await dialogs->ShowPathNumber(model);
}

void SvgPathCommandsViewModel::ApplyPathNumberOperation(PathNumberOperation operation, double value) {
    // Looked up again rather than passed from the dialog's opening, since the session may have
    // closed or been exchanged meanwhile. If no open flat session is left, the value is dropped
    // without a message.
    const auto session = OpenFlatSession();
    if (!session) return;
    const auto number = static_cast<float>(value);
    DocumentPtr result;
    std::string label, refusal;
    switch (operation) {
        case PathNumberOperation::Offset:
            result = svg::PathOffsetOps::Offset(session->Document(), number);
            label = "Offset path", refusal = "Offset refused: it would collapse the shape";
            break;
        case PathNumberOperation::Simplify:
            result = svg::PathOffsetOps::SimplifyRdp(session->Document(), number);
            label = "Simplify path", refusal = "Nothing to simplify at that tolerance";
            break;
        case PathNumberOperation::FitCurves:
            result = svg::PathOffsetOps::FitCurves(session->Document(), number);
            label = "Fit curves", refusal = "No straight run could be fitted at that tolerance";
            break;
    }
    // All three operations signal a refusal by returning the input document, so one test serves
    // them and only the wording differs.
    if (result == session->Document()) {
        SetStatusMessage(refusal);
        return;
    }
    FinishNodeCommand(*session, result, label, label + " applied");
}

// ---- Stroke to path ----

void SvgPathCommandsViewModel::StrokeToPathSvg() {
    const auto session = OpenFlatSession();
    // Written as a negated comparison so that a NaN stroke width is refused as well; a test for <=
    // 0 would let it through.
    if (!session || !(session->Style().Stroke > 0)) {
        SetStatusMessage("Stroke to path needs a stroked flat path");
        return;
    }
    constexpr std::string_view cannot = "Cannot convert stroke to path: ";
    const SvgShapeStyle& style = session->Style();
    // One flat style paints either an interior or the outline's ring, never
    // both: a filled and stroked path has no filled-only equivalent.
    if (style.Fill) {
        SetStatusMessage(I18n::T("Code.Status.CannotConvertStrokeToPathItAlsoFillsItsInteriorW"));
        return;
    }
    // The stroke width is in layer pixels, the outline in user units: an
    // uneven placement would widen the outline on one axis only.
    const SvgShape& shape = session->Origin().Shape();
    const svg::SvgViewBox& box = session->Document()->ViewBox;
    // Scale from user units to layer pixels on each axis. The corners may be stored in either
    // order, hence the absolute values. A zero-sized view box gives infinity or NaN, which the
    // next test rejects.
    const float sx = std::abs(shape.X2 - shape.X1) / box.Width, sy = std::abs(shape.Y2 - shape.Y1) / box.Height;
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(sx > 0) || !(sy > 0) ||
        std::abs(sx - sy) > 0.001f * std::max(sx, sy)) {
        SetStatusMessage(I18n::T("Code.Status.CannotConvertStrokeToPathItsPlacementScalesTheSt"));
        return;
    }
    // Cap, join and dashes come from the first styled sub-path, or default to butt, miter and no
    // dashes. The dash span points into the current document, so it must be used before that
    // document is replaced.
    const svg::SvgStyle* line = FirstFlatStyle(*session->Document());
    const std::span<const float> dashes = line ? std::span<const float>(*line->DashArray) : std::span<const float>();
    // Dividing by the scale converts the width to user units: a shape 200 pixels wide over a
    // 100-unit view box has a scale of 2, so a 6-pixel stroke becomes an outline 3 units wide.
    const DocumentPtr outline = svg::PathOffsetOps::StrokeToPath(
        session->Document(), line ? line->LineCap : svg::SvgLineCap::Butt,
        line ? line->LineJoin : svg::SvgLineJoin::Miter, dashes, style.Stroke / sx, 4.0f, 0.0f);
    if (outline == session->Document()) {
        SetStatusMessage("Stroke to path refused: the stroke outlines to no area");
        return;
    }
    // The outline is filled in the stroke's colour, with no stroke of its own.
    SvgShapeStyle filled = style;
    filled.Fill = true;
    filled.FillColor = style.Color;
    filled.Stroke = 0;
    std::string reason;
    // A trial drawing, made before anything is modified. If it fails, the session keeps both its
    // stroke and its path.
    if (!StrokeToPathPreservesPixels(*session, outline, filled, reason)) {
        SetStatusMessage(std::string(cannot) + reason);
        return;
    }
    // The style goes in before the document because FinishNodeCommand previews the session: by
    // then both halves must be in place, or the outline would be drawn with the old stroke style.
    session->ReplaceStyle(filled);
    FinishNodeCommand(*session, outline, "Stroke to path", "Stroke converted to a filled path");
}

// Draws the stroked path and its filled outline into two scratch layers and compares them byte by
// byte. On failure it returns false and puts the reason into the string, worded to follow "Cannot
// convert stroke to path: ".
bool SvgPathCommandsViewModel::StrokeToPathPreservesPixels(const SvgEditSession& session, const DocumentPtr& outline,
                                                           const SvgShapeStyle& filled, std::string& reason) {
    reason.clear();
    const SvgShape& shape = session.Origin().Shape();
    // The margin leaves room for the stroke outside the shape's box. With a 6-pixel stroke it is
    // 10, so a shape spanning 20 to 120 is compared over 10 to 130, cut to the layer.
    const double pad = static_cast<double>(session.Style().Stroke) + 4;
    const double minX = std::min(shape.X1, shape.X2), maxX = std::max(shape.X1, shape.X2);
    const double minY = std::min(shape.Y1, shape.Y2), maxY = std::max(shape.Y1, shape.Y2);
    // Rounds outward and clips to the layer, keeping the scratch layers no larger than needed.
    // Saturating the conversion keeps very large coordinates within the integer range.
    const int32_t left = std::max(0, SaturateToInt32(std::floor(minX - pad)));
    const int32_t top = std::max(0, SaturateToInt32(std::floor(minY - pad)));
    const int32_t right = std::min(session.Origin().LayerWidth(), SaturateToInt32(std::ceil(maxX + pad)));
    const int32_t bottom = std::min(session.Origin().LayerHeight(), SaturateToInt32(std::ceil(maxY + pad)));
    // Subtracted in 64 bits, since saturated edges could overflow a 32-bit difference. A shape
    // wholly outside the layer gives zero or less and is refused.
    const int64_t width = static_cast<int64_t>(right) - left, height = static_cast<int64_t>(bottom) - top;
    if (width <= 0 || height <= 0) {
        reason = "its drawn extent is empty";
        return false;
    }
    const auto draw = [&](const char* name, std::string markup, const SvgShapeStyle& style) {
        auto layer = Layer::NewVector(name, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        SvgShape copy = shape;
        copy.Svg = std::move(markup);
        // The scene and its identity are dropped so that the copy carries just the markup passed
        // in, not objects left over from the original shape.
        copy.Scene.reset();
        copy.SceneIdentity.reset();
        const auto dx = static_cast<float>(left), dy = static_cast<float>(top);
        // Moves the shape so that the cropped area's corner becomes the scratch layer's origin:
        // with left at 10, an X1 of 20 becomes 10. Both drawings shift equally, so their pixels
        // stay comparable.
        copy.X1 -= dx, copy.X2 -= dx, copy.Y1 -= dy, copy.Y2 -= dy;
        VectorShapeRasterizer::Shared()->RasterizeShape(*layer, style.ApplyTo(copy), std::nullopt);
        return layer;
    };
    // The reference is the session as it stands, with its current markup and style. The candidate
    // uses the new outline with the filled style applied both to the document and to the shape.
    const auto stroked = draw("stroke-gate-stroke", session.BuildSvg(), session.Style());
    const auto fill =
        draw("stroke-gate-fill",
             svg::SvgDocumentWriter::Write(*SvgEditSession::ApplyStyle(outline, SvgEditSession::ToSvgStyle(filled))),
             filled);
    const auto& a = stroked->Pixels;
    const auto& b = fill->Pixels;
    // A difference of 1 per byte is accepted as rounding: 128 against 129 passes, 128 against 130
    // refuses the conversion. The first larger difference ends the comparison.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])) > 1) {
            reason = "its stroke cannot be reproduced exactly as filled geometry";
            return false;
        }
    return true;
}

}  // namespace zamo

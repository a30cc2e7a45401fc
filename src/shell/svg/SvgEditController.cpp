#include "shell/svg/SvgEditController.h"

#include <algorithm>
#include <cmath>

#include "document/Document.h"
#include "engine/SvgEditSession.h"
#include "svg/PathHitTest.h"
#include "svg/PathNodeOps.h"

namespace zamo {

using svg::SvgPathDocument;
using svg::SvgPoint;
namespace PathNodeOps = svg::PathNodeOps;

SvgEditController::SvgEditController(SvgEditHost host, SvgEditView view)
    : host_(std::move(host)), view_(std::move(view)) {}

// ---- Reaching outside ----

std::shared_ptr<SvgEditSession> SvgEditController::ActiveSession() const {
    return host_.Session ? host_.Session() : nullptr;
}

std::optional<ToolKind> SvgEditController::Tool() const {
    return host_.CurrentTool ? host_.CurrentTool() : std::nullopt;
}

void SvgEditController::Status(const std::string& text) const {
    if (host_.SetStatus) host_.SetStatus(text);
}

void SvgEditController::Invalidate() const {
    if (view_.Invalidate) view_.Invalidate();
}

bool SvgEditController::Preview(SvgEditSession& session) const { return host_.Preview && host_.Preview(session); }

void SvgEditController::NotifySelectionChanged() const {
    if (host_.SelectionChanged) host_.SelectionChanged();
}

void SvgEditController::NotifySessionEdited() const {
    if (host_.SessionEdited) host_.SessionEdited();
}

SvgSnapSettings SvgEditController::Snapping() const {
    return host_.SnapSettings ? host_.SnapSettings() : SvgSnapSettings{};
}

std::pair<float, float> SvgEditController::CanvasSize() const {
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    if (!document) return {0.0f, 0.0f};
    return {static_cast<float>(document->Width), static_cast<float>(document->Height)};
}

const std::vector<DocumentGuide>* SvgEditController::Guides() const {
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    return document && document->Guides ? &document->Guides->Guides : nullptr;
}

float SvgEditController::UserTolerance(const SvgCanvasMapping& mapping, float screenPixels) const {
    const double zoom = view_.EffectiveZoom ? view_.EffectiveZoom() : 1.0;
    return mapping.ToUserDistance(static_cast<float>(screenPixels / std::max(1e-6, zoom)));
}

SvgPoint SvgEditController::ToUserPoint(const SvgCanvasMapping& mapping, float canvasX, float canvasY) const {
    const auto [x, y] = mapping.ToUser(canvasX, canvasY);
    return {x, y};
}

// ---- Session binding ----

void SvgEditController::RefreshMappingIfNeeded() {
    const std::shared_ptr<SvgEditSession> session = ActiveSession();
    if (session.get() != mappingSessionRaw_ || mappingSession_.lock() != session) {
        ResetSessionState();
    } else if (mapping_) {
        return;
    }
    mappingSession_ = session;
    mappingSessionRaw_ = session.get();
    mapping_.reset();
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    if (!session || !document) return;
    const Layer* layer = document->GetLayerById(session->LayerId());
    if (!layer) return;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    if (!data || session->ShapeIndex() < 0 || static_cast<size_t>(session->ShapeIndex()) >= data->Shapes.size()) return;
    const auto* shape = std::get_if<SvgShape>(&data->Shapes[static_cast<size_t>(session->ShapeIndex())]);
    if (!shape) return;
    mapping_ = SvgCanvasMapping::ForShape(*shape, *session->Document());
}

void SvgEditController::ResetSessionState() {
    contourVersion_ = -1;
    contourDocument_ = nullptr;
    contourCache_.clear();
    objectDrag_.reset();
    marquee_.reset();
    pivot_.reset();
    freeformPoints_.clear();
    objectGuides_.clear();
    selectedNode_ = selectedSubPath_ = -1;
    dragKind_ = SvgDragKind::None;
    dragPart_ = svg::SvgNodePart::Point;
    lastSnapMode_ = SvgSnapMode::None;
    previewDirty_ = false;
    shapeCreateTool_.reset();
    penSubPathIndex_ = -1;
    penDraggingHandle_ = false;
    penPendingOutHandle_.reset();
    boundsCache_.reset();
    freeformStrokePending_ = false;
}

std::vector<Guid> SvgEditController::SelectedObjects() const {
    const auto session = ActiveSession();
    return session ? session->SelectedObjects() : std::vector<Guid>{};
}

std::optional<svg::SvgBounds> SvgEditController::ActiveMarqueeBounds() const {
    if (!marquee_) return std::nullopt;
    return marquee_->Bounds();
}

svg::SvgBounds MarqueeSession::Bounds() const {
    const SvgPoint end = End.value_or(Start);
    return {std::min(Start.X, end.X), std::min(Start.Y, end.Y), std::max(Start.X, end.X), std::max(Start.Y, end.Y)};
}

void SvgEditController::SelectNode(int subPathIndex, int nodeIndex) {
    selectedSubPath_ = subPathIndex;
    selectedNode_ = nodeIndex;
    dragKind_ = SvgDragKind::None;
    Invalidate();
}

std::optional<PointD> SvgEditController::UserPointToControl(float userX, float userY) {
    RefreshMappingIfNeeded();
    if (!mapping_) return std::nullopt;
    return Screen(*mapping_, {userX, userY});
}

std::optional<PointD> SvgEditController::Screen(const SvgCanvasMapping& mapping, SvgPoint user) const {
    const auto [x, y] = mapping.ToCanvas(user.X, user.Y);
    if (!view_.ToScreen) return PointD{x, y};
    return view_.ToScreen(x, y);
}

// ---- Rules ----

bool SvgEditController::IsSceneAnchorTool(std::optional<ToolKind> tool) {
    return tool == ToolKind::SvgAddAnchor || tool == ToolKind::SvgDeleteAnchor || tool == ToolKind::SvgConvertAnchor;
}

bool SvgEditController::IsSceneToolSupported(std::optional<ToolKind> tool) {
    return !(tool == ToolKind::Pen || IsSceneAnchorTool(tool) || tool == ToolKind::SvgFreeform);
}

void SvgEditController::RefuseSceneUnsupportedTool(std::optional<ToolKind> tool) const {
    if (tool == ToolKind::Pen)
        Status("The Pen tool draws on a flat path; this object is a scene group. Use Direct Select to move objects.");
    else if (IsSceneAnchorTool(tool))
        Status("Anchor tools edit a flat path; this object is a scene group. Use Direct Select to move objects.");
    else if (tool == ToolKind::SvgFreeform)
        Status("Freeform drawing edits a flat path; this object is a scene group. Use Direct Select to move objects.");
    else
        Status("This tool is unavailable for a scene object.");
}

bool SvgEditController::TryResolveSceneEditTarget(const SvgEditSession& session, SceneEditTarget& target) {
    target = {};
    const svg::SvgScenePtr& scene = session.Scene();
    if (!scene || session.SelectedObjects().size() != 1) return false;
    const svg::SvgNodePtr node = scene->FindNode(session.SelectedObjects()[0]);
    const auto* path = dynamic_cast<const svg::SvgPathSceneNode*>(node.get());
    if (!path) return false;
    const svg::SvgMatrix& t = path->Transform;
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-6f; };
    if (!near(t.A, 1) || !near(t.B, 0) || !near(t.C, 0) || !near(t.D, 1) || !near(t.E, 0) || !near(t.F, 0))
        return false;
    target = {path->NodeId, path->Path};
    return true;
}

std::shared_ptr<const SvgPathDocument> SvgEditController::EditDocument(const SvgEditSession& session) {
    SceneEditTarget target;
    return TryResolveSceneEditTarget(session, target) ? target.Path : session.Document();
}

bool SvgEditController::WriteEdit(SvgEditSession& session, const std::shared_ptr<const SvgPathDocument>& updated,
                                  const std::string& description) {
    SceneEditTarget target;
    if (TryResolveSceneEditTarget(session, target))
        return session.ReplaceScenePath(target.NodeId, updated, description);
    return session.ReplaceDocument(updated, description);
}

bool SvgEditController::CanEditNodes(const SvgEditSession& session) {
    if (!session.Scene()) return true;
    SceneEditTarget target;
    return TryResolveSceneEditTarget(session, target);
}

bool SvgEditController::HitsSceneNode(const SceneEditTarget& target, const SvgCanvasMapping& mapping, float canvasX,
                                      float canvasY) const {
    const SvgPoint p = ToUserPoint(mapping, canvasX, canvasY);
    return svg::PathHitTest::HitTestNode(*target.Path, false, p, UserTolerance(mapping, ScreenHitTolerancePx)).Found;
}

// ---- Entry points ----

bool SvgEditController::HandlePress(float canvasX, float canvasY, KeyModifiers modifiers) {
    const auto session = ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    if (!mapping_) return false;
    const SvgCanvasMapping mapping = *mapping_;
    const std::optional<ToolKind> tool = Tool();
    if (tool == ToolKind::Eyedropper) return HandleEyedropperPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::Line || tool == ToolKind::Rectangle || tool == ToolKind::Ellipse ||
        tool == ToolKind::Polygon || tool == ToolKind::Star)
        return HandleShapeCreatePress(*session, mapping, canvasX, canvasY);
    if (const svg::SvgScenePtr scene = session->Scene()) {
        SceneEditTarget target;
        const bool hasTarget = TryResolveSceneEditTarget(*session, target);
        if (IsSceneAnchorTool(tool) && hasTarget)
            return HandleSceneAnchorPress(*session, target, mapping, canvasX, canvasY);
        if (!IsSceneToolSupported(tool)) {
            RefuseSceneUnsupportedTool(tool);
            return true;
        }
        if (tool == ToolKind::VectorSelect && hasTarget && HitsSceneNode(target, mapping, canvasX, canvasY))
            return HandleSceneAnchorPress(*session, target, mapping, canvasX, canvasY);
        return HandleObjectPress(scene, *session, mapping, canvasX, canvasY, modifiers);
    }
    if (tool == ToolKind::Pen) return HandlePenPress(*session, mapping, canvasX, canvasY, modifiers);
    if (tool == ToolKind::SvgAddAnchor) return HandleAddAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgDeleteAnchor) return HandleDeleteAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgConvertAnchor) return HandleConvertAnchorPress(*session, mapping, canvasX, canvasY);
    if (tool == ToolKind::SvgFreeform) return HandleFreeformPress(*session, mapping, canvasX, canvasY);
    return HandleFlatNodePress(*session, mapping, canvasX, canvasY, modifiers);
}

bool SvgEditController::HandleMove(float canvasX, float canvasY, KeyModifiers modifiers) {
    const auto session = ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    if (shapeCreateTool_ && mapping_) {
        shapeCreateCurrent_ = ToUserPoint(*mapping_, canvasX, canvasY);
        Invalidate();
        return true;
    }
    if (gradientHandle_ != GradientHandle::None && mapping_) {
        MoveGradientHandle(*session, *mapping_, canvasX, canvasY);
        return true;
    }
    if (Tool() == ToolKind::SvgFreeform && !freeformPoints_.empty()) return HandleFreeformMove(canvasX, canvasY);
    if (marquee_) {
        if (mapping_) marquee_->End = ToUserPoint(*mapping_, canvasX, canvasY);
        Invalidate();
        return true;
    }
    if (objectDrag_ && session->Scene())
        return HandleObjectMove(session->Scene(), *session, canvasX, canvasY, modifiers);
    if (dragKind_ == SvgDragKind::None) return false;
    return HandleNodeDrag(*session, canvasX, canvasY, modifiers);
}

bool SvgEditController::HandleRelease() {
    RefreshMappingIfNeeded();
    const auto session = ActiveSession();
    if (shapeCreateTool_) {
        const ToolKind tool = *shapeCreateTool_;
        if (session)
            CommitShapeCreate(*session, tool);
        else
            shapeCreateTool_.reset();
        return true;
    }
    if (gradientHandle_ != GradientHandle::None) {
        gradientHandle_ = GradientHandle::None;
        gradientCenterOnly_ = false;
        return true;
    }
    if (!freeformPoints_.empty()) {
        CommitFreeformStroke();
        return true;
    }
    if (marquee_) {
        const MarqueeSession marquee = *marquee_;
        marquee_.reset();
        if (marquee.End && session) {
            SelectObjectsInMarquee(*session, marquee);
            NotifySelectionChanged();
        }
        return true;
    }
    if (objectDrag_) {
        objectDrag_.reset();
        objectGuides_.clear();
        return true;
    }
    if (dragKind_ != SvgDragKind::None) {
        dragKind_ = SvgDragKind::None;
        lastSnapMode_ = SvgSnapMode::None;
        penDraggingHandle_ = false;
        return true;
    }
    return false;
}

// ---- Keys ----

bool SvgEditController::NodeEditable(const SvgEditSession& session) const {
    if (!CanEditNodes(session) || selectedSubPath_ < 0 || selectedNode_ < 0) return false;
    const auto document = EditDocument(session);
    return static_cast<size_t>(selectedSubPath_) < document->SubPaths->size() &&
           static_cast<size_t>(selectedNode_) <
               (*document->SubPaths)[static_cast<size_t>(selectedSubPath_)].NodeCount();
}

bool SvgEditController::WouldHandleKey(CanvasKey key, KeyModifiers modifiers) {
    (void)modifiers;
    const auto session = ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    switch (key) {
        case CanvasKey::Backspace:
        case CanvasKey::Delete:
        case CanvasKey::Left:
        case CanvasKey::Right:
        case CanvasKey::Up:
        case CanvasKey::Down: return NodeEditable(*session);
        case CanvasKey::Tab: return CanEditNodes(*session) && EditDocument(*session)->NodeCount() > 0;
        default: return false;
    }
}

bool SvgEditController::HandleKey(CanvasKey key, KeyModifiers modifiers) {
    const auto session = ActiveSession();
    if (!session) return false;
    RefreshMappingIfNeeded();
    const bool shift = HasAny(modifiers, KeyModifiers::Shift);
    if (key == CanvasKey::Tab) {
        if (!CanEditNodes(*session) || !CycleSelection(*session, shift)) return false;
        Invalidate();
        return true;
    }
    const bool arrow =
        key == CanvasKey::Left || key == CanvasKey::Right || key == CanvasKey::Up || key == CanvasKey::Down;
    if (key != CanvasKey::Backspace && key != CanvasKey::Delete && !arrow) return false;
    if (!NodeEditable(*session)) return false;
    const auto document = EditDocument(*session);
    const svg::SvgSubPath& subPath = (*document->SubPaths)[static_cast<size_t>(selectedSubPath_)];
    if (!arrow) {
        const svg::SvgSubPath updated = PathNodeOps::DeleteNode(subPath, selectedNode_);
        if (updated.Nodes == subPath.Nodes) {
            Status("Cannot delete: the subpath needs at least 2 nodes (3 when closed)");
            return true;
        }
        WriteEdit(*session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, updated), "Edit path");
        Preview(*session);
        selectedNode_ = selectedSubPath_ = -1;
        Invalidate();
        return true;
    }
    const float step = NudgeStep(shift);
    const float dx = key == CanvasKey::Left ? -step : key == CanvasKey::Right ? step : 0.0f;
    const float dy = key == CanvasKey::Up ? -step : key == CanvasKey::Down ? step : 0.0f;
    const svg::SvgSubPath moved = PathNodeOps::MoveNode(subPath, selectedNode_, dx, dy);
    if (moved.Nodes == subPath.Nodes) return false;
    WriteEdit(*session, PathNodeOps::ReplaceSubPath(document, selectedSubPath_, moved), "Edit path");
    if (Preview(*session)) previewDirty_ = true;
    Invalidate();
    return true;
}

bool SvgEditController::CycleSelection(const SvgEditSession& session, bool backwards) {
    std::vector<std::pair<int, int>> pairs;
    const auto document = EditDocument(session);
    for (size_t s = 0; s < document->SubPaths->size(); ++s)
        for (size_t n = 0; n < (*document->SubPaths)[s].NodeCount(); ++n)
            pairs.emplace_back(static_cast<int>(s), static_cast<int>(n));
    if (pairs.empty()) return false;
    const auto n = static_cast<int>(pairs.size());
    const auto found = std::find(pairs.begin(), pairs.end(), std::pair{selectedSubPath_, selectedNode_});
    int next;
    if (found == pairs.end()) {
        next = backwards ? n - 1 : 0;
    } else {
        const auto i = static_cast<int>(found - pairs.begin());
        next = backwards ? (i - 1 + n) % n : (i + 1 + n) % n;
    }
    selectedSubPath_ = pairs[static_cast<size_t>(next)].first;
    selectedNode_ = pairs[static_cast<size_t>(next)].second;
    dragKind_ = SvgDragKind::None;
    return true;
}

float SvgEditController::NudgeStep(bool large) const {
    const float pixels = large ? 10.0f : 1.0f;
    return mapping_ ? UserTolerance(*mapping_, pixels) : pixels;
}

}  // namespace zamo

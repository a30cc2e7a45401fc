/*
 * Passes the gesture controllers' requests on to the host and view callbacks, with a neutral
 * answer where a callback is not set, and keeps the placement of the bound session's shape.
 * BindActiveSession has to run before the placement is read, because nothing else here sets it.
 * Pointer input then goes from canvas to user space through the placement, and drawing goes from
 * user space over the canvas to the screen.
 */
#include "shell/svg/SvgEditContext.h"

#include <algorithm>

#include "document/Document.h"
#include "engine/SvgEditSession.h"

namespace zamo {

using svg::SvgPoint;

SvgEditContext::SvgEditContext(SvgEditHost host, SvgEditView view) : host_(std::move(host)), view_(std::move(view)) {}

std::shared_ptr<SvgEditSession> SvgEditContext::ActiveSession() const {
    return host_.Session ? host_.Session() : nullptr;
}

std::optional<ToolKind> SvgEditContext::Tool() const { return host_.CurrentTool ? host_.CurrentTool() : std::nullopt; }

void SvgEditContext::Status(const std::string& text) const {
    if (host_.SetStatus) host_.SetStatus(text);
}

void SvgEditContext::Invalidate() const {
    if (view_.Invalidate) view_.Invalidate();
}

bool SvgEditContext::Preview(SvgEditSession& session) const { return host_.Preview && host_.Preview(session); }

void SvgEditContext::NotifySelectionChanged() const {
    if (host_.SelectionChanged) host_.SelectionChanged();
}

void SvgEditContext::NotifySessionEdited() const {
    if (host_.SessionEdited) host_.SessionEdited();
}

SvgSnapSettings SvgEditContext::Snapping() const {
    return host_.SnapSettings ? host_.SnapSettings() : SvgSnapSettings{};
}

std::pair<float, float> SvgEditContext::CanvasSize() const {
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    if (!document) return {0.0f, 0.0f};
    return {static_cast<float>(document->Width), static_cast<float>(document->Height)};
}

// The list belongs to the document and is only borrowed; null means no document or no guides.
const std::vector<DocumentGuide>* SvgEditContext::Guides() const {
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    return document && document->Guides ? &document->Guides->Guides : nullptr;
}

bool SvgEditContext::BindActiveSession() {
    const std::shared_ptr<SvgEditSession> session = ActiveSession();
    // The weak pointer catches what the raw one cannot: a new session allocated at the address of
    // one that has died.
    const bool changed = session.get() != mappingSessionRaw_ || mappingSession_.lock() != session;
    // With the same session but no placement yet, the lookup below is tried again on each call and
    // still reports no change.
    if (!changed && mapping_) return false;
    mappingSession_ = session;
    mappingSessionRaw_ = session.get();
    mapping_.reset();
    const Document* document = host_.EditedDocument ? host_.EditedDocument() : nullptr;
    if (!session || !document) return changed;
    const Layer* layer = document->GetLayerById(session->Origin().LayerId());
    if (!layer) return changed;
    const auto* data = std::get_if<VectorData>(&layer->Data);
    // The negative index is ruled out before the cast, which would turn it into a huge unsigned
    // value.
    if (!data || session->Origin().ShapeIndex() < 0 ||
        static_cast<size_t>(session->Origin().ShapeIndex()) >= data->Shapes.size())
        return changed;
    const auto* shape = std::get_if<SvgShape>(&data->Shapes[static_cast<size_t>(session->Origin().ShapeIndex())]);
    if (!shape) return changed;
    mapping_ = SvgCanvasMapping::ForShape(*shape, *session->Document());
    return changed;
}

float SvgEditContext::UserTolerance(const SvgCanvasMapping& mapping, float screenPixels) const {
    const double zoom = view_.EffectiveZoom ? view_.EffectiveZoom() : 1.0;
    // Screen pixels become canvas units, then user units: 9 pixels at zoom 3 are 3 canvas units.
    // The lower bound on the zoom prevents a division by zero.
    return mapping.ToUserDistance(static_cast<float>(screenPixels / std::max(1e-6, zoom)));
}

SvgPoint SvgEditContext::ToUserPoint(const SvgCanvasMapping& mapping, float canvasX, float canvasY) {
    const auto [x, y] = mapping.ToUser(canvasX, canvasY);
    return {x, y};
}

std::optional<PointD> SvgEditContext::Screen(const SvgCanvasMapping& mapping, SvgPoint user) const {
    const auto [x, y] = mapping.ToCanvas(user.X, user.Y);
    // Without a view transform, canvas coordinates serve as control coordinates.
    if (!view_.ToScreen) return PointD{x, y};
    return view_.ToScreen(x, y);
}

}  // namespace zamo

/*
 * Connects SVG edit mode to the rest of the editor and copies one object's paint onto the
 * selection. The host built here is a set of callbacks that look up the feature models when they
 * are called, so each answer reflects the current tool, session and settings. Its SamplePaint
 * callback runs the eyedropper, which first asks the session for a solid paint and falls back to
 * rewriting the scene for gradients and patterns. Both ways end in the same preview, panel reload
 * and status text. A refusal returns false with the reason in the caller's string.
 */
#include "shell/svg/SvgEditCanvasHost.h"

#include "engine/SvgEditSession.h"
#include "shell/canvas/ViewViewModel.h"
#include "shell/engine/EngineService.h"
#include "shell/main/EditorContext.h"
#include "shell/main/EditorFeatures.h"
#include "shell/svg/SvgEditViewModel.h"
#include "shell/svg/SvgGradientInspectorViewModel.h"
#include "shell/svg/SvgInspectorViewModel.h"
#include "shell/svg/SvgObjectPaintViewModel.h"
#include "shell/tools/ToolsViewModel.h"
#include "svg/SvgSceneOps.h"

namespace zamo {

namespace {

// The source's fill, outline and outline width on every selected object with
// geometry of its own, in one scene replacement (one undo step); each
// target keeps its opacities, dashes, caps, joins and fill rule. A paint
// whose gradient or pattern the document does not define is refused.
bool ApplySampledResourcePaint(SvgEditSession& session, const svg::SvgSceneDocument& scene,
                               const svg::SvgSceneStyle& source, const std::vector<Guid>& targets,
                               std::string& reason) {
    // Both paints are checked before a target is touched, so an undefined outline gradient refuses
    // the fill as well.
    for (const svg::SvgPaint* paint : {&source.Fill, &source.Stroke}) {
        if (!paint->IsResourceBacked()) continue;
        // A missing id becomes an empty string and is refused by the same test as an unknown one.
        const std::string id = paint->ResourceId.value_or(std::string());
        if (id.empty() || !scene.Resources->Contains(id)) {
            reason = "The sampled paint references \"" + id + "\", which this document does not define.";
            return false;
        }
    }
    // Each replacement yields a new scene that the next target builds on. The session is handed
    // only the final one, which is what keeps several targets in a single edit.
    svg::SvgScenePtr working = session.Scene();
    int changed = 0;
    for (const Guid& id : targets) {
        const svg::SvgNodePtr node = working->FindNode(id);
        if (!node || node->Kind() == svg::SvgElementKind::Group || !node->HasEditableGeometry()) continue;
        svg::SvgSceneStyle style = node->Style;
        style.Fill = source.Fill;
        style.Stroke = source.Stroke;
        style.StrokeWidth = source.StrokeWidth;
        style = style.Normalized();
        // A target that would look the same is neither replaced nor counted, so a selection that
        // already matches ends in the message below instead of an empty edit.
        if (node->Style.RendersLike(style)) continue;
        // The new style goes onto a clone, because the session's current scene still holds the
        // original node.
        std::shared_ptr<svg::SvgSceneNode> painted = node->Clone();
        painted->Style = std::move(style);
        working = svg::SvgSceneOps::ReplaceNode(working, id, painted);
        ++changed;
    }
    if (changed == 0) {
        reason = "The selection already paints exactly like the sampled object.";
        return false;
    }
    if (!session.ReplaceScene(working, "Sample object paint")) {
        reason = "The sampled paint could not be applied to the selection.";
        return false;
    }
    return true;
}

// The preview comes first so the layer shows the edit, then the paint panel is reloaded, since its
// values describe the old paint.
void FinishSampledPaint(const EditorFeatures& features, EditorContext& editor, SvgEditSession& session) {
    SvgEditViewModel& svg = features.SvgEditFeature();
    svg.PreviewActiveSvgSession(session);
    svg.ObjectPaint().ReloadSvgObjectPaint();
    editor.SetStatus("Sampled paint applied to the selection");
}

}  // namespace

// The callbacks keep plain pointers to `features` and `editor`, so both must outlive the returned
// host.
SvgEditHost MakeSvgEditHost(const EditorFeatures& features, EditorContext& editor,
                            std::function<bool()> servesActiveDocument) {
    const EditorFeatures* vm = &features;
    EditorContext* context = &editor;
    SvgEditHost host;
    // Null when the canvas shows another tab or SVG edit mode is off, even if a session still
    // exists. Callers must test the result.
    host.Session = [vm, serves = std::move(servesActiveDocument)]() -> std::shared_ptr<SvgEditSession> {
        SvgEditViewModel& svg = vm->SvgEditFeature();
        if (!serves() || !svg.IsSvgEditMode()) return nullptr;
        return svg.ActiveSvgSession();
    };
    host.CurrentTool = [vm]() -> std::optional<ToolKind> { return vm->ToolsFeature().CurrentTool(); };
    host.SetStatus = [context](const std::string& text) { context->SetStatus(text); };
    // The document is borrowed from the active engine. Ask for it again at each use instead of
    // storing the pointer.
    host.EditedDocument = [context]() -> const Document* {
        const auto engine = context->ActiveDocument();
        return engine ? &engine->Document() : nullptr;
    };
    host.Preview = [vm](SvgEditSession& session) { return vm->SvgEditFeature().PreviewActiveSvgSession(session); };
    host.SelectionChanged = [vm] { vm->SvgEditFeature().ObjectPaint().ReloadSvgObjectPaint(); };
    host.SessionEdited = [vm] { vm->SvgEditFeature().RaiseModeChanged(); };
    host.SamplePaint = [vm, context](const std::optional<Guid>& source, std::string& reason) {
        return SampleSvgObjectPaintOntoSelection(*vm, *context, source, reason);
    };
    host.GradientSlot = [vm] { return vm->SvgInspectorFeature().Gradient().SvgGradientSlotIndex(); };
    // Works on a copy of the stored settings. The view's snap switch overwrites Enabled, so that
    // switch decides whether snapping is on.
    host.SnapSettings = [vm] {
        SvgSnapSettings settings = vm->ViewFeature().Aids().SvgSnap;
        settings.Enabled = vm->ViewFeature().Aids().SnapEnabled();
        return settings;
    };
    // A step of 0 stands for no grid: a visible grid with spacing 8 gives 8, a hidden one gives 0.
    host.GridStep = [vm] {
        const ViewViewModel& view = vm->ViewFeature();
        return view.GridEnabled() && view.GridSpacing() > 0 ? static_cast<float>(view.GridSpacing()) : 0.0f;
    };
    return host;
}

// The checks run from session to scene, source and selection, so the reason names the first thing
// that is missing. A session without a scene is one that edits a flat path.
bool SampleSvgObjectPaintOntoSelection(const EditorFeatures& features, EditorContext& editor,
                                       const std::optional<Guid>& source, std::string& reason) {
    SvgEditViewModel& svg = features.SvgEditFeature();
    const auto session = svg.ActiveSvgSession();
    if (!session || session->IsClosed()) {
        reason = "There is no open SVG session to paint.";
        return false;
    }
    const svg::SvgScenePtr scene = session->Scene();
    if (!scene) {
        reason = "The eyedropper copies paint between objects; this shape is edited as a flat path.";
        return false;
    }
    if (!source) {
        reason = "There is no object under the pointer to sample.";
        return false;
    }
    const std::vector<Guid> targets = session->SelectedObjects();
    if (targets.empty()) {
        reason = "Select the objects that should receive the sampled paint.";
        return false;
    }
    const svg::SvgNodePtr sourceNode = scene->FindNode(*source);
    if (!sourceNode) {
        reason = "The sampled object is no longer in the scene.";
        return false;
    }
    const bool resourceBacked =
        sourceNode->Style.Fill.IsResourceBacked() || sourceNode->Style.Stroke.IsResourceBacked();
    SvgObjectPaint paint;
    if (!session->TryGetObjectPaint(*source, paint, reason)) {
        // A gradient or pattern is no solid paint the session can hand out,
        // but its reference copies as it is; groups and objects without
        // geometry of their own keep the session's reason.
        if (!resourceBacked || sourceNode->Kind() == svg::SvgElementKind::Group || !sourceNode->HasEditableGeometry())
            return false;
        // The session's refusal is dropped here, as the copy by reference may still succeed or
        // fail for a reason of its own.
        reason.clear();
        if (!ApplySampledResourcePaint(*session, *scene, sourceNode->Style, targets, reason)) return false;
        FinishSampledPaint(features, editor, *session);
        return true;
    }
    if (!paint.Fill && !paint.Stroke) {
        reason = "The sampled object paints nothing, so there is no paint to copy.";
        return false;
    }
    int changed = 0;
    // The source may itself be selected and is skipped. With three targets including the source,
    // `changed` can reach 2 at most.
    for (const Guid& id : targets)
        if (id != *source && session->TrySetObjectPaint(id, paint, "Sample object paint")) ++changed;
    if (changed == 0) {
        reason = "The selection already paints exactly like the sampled object.";
        return false;
    }
    FinishSampledPaint(features, editor, *session);
    return true;
}

}  // namespace zamo
